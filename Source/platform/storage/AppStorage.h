#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class QSettings;

// The settings storage that stands in for the registry key "\SOFTWARE\VelgranoSoft\Quillet":
// one INI file of the user's (QSettings, organisation "VelgranoSoft", application "Quillet").
// Paths are written as in the registry ("\ShortCuts\FileOpenAction\Main", "Options\LogRecord");
// sub-keys become INI groups. Every instance reads and writes the same file, and Qt shares the
// data between instances of one process; an instance writes its changes to the file when it is
// flushed or destroyed.
// Values are stored as the exact strings callers give ("1"/"0", decimal), never Qt's own forms.
//
// The file is only used when it is a regular file or does not exist yet: reading a FIFO would
// block the start for good, and writing would replace what stands at the path. Otherwise the
// settings of the run start from defaults in a private file of the process, removed at exit.
class TAppStorage {
public:
    TAppStorage();
    ~TAppStorage();

    // The user's settings file when something other than a regular file stands at its path
    // (so the storage neither reads nor writes it); empty otherwise.
    static QString RefusedFile();

    // A value exists at the path (even an empty one).
    bool ValueStored(const QString& path) const;
    // A sub-key (group) or a value exists at the path.
    bool PathExists(const QString& path) const;

    QString ReadString(const QString& path, const QString& defaultValue = QString()) const;
    void WriteString(const QString& path, const QString& value);
    // Decimal text; a missing or unreadable value gives the default.
    int ReadInteger(const QString& path, int defaultValue) const;
    void WriteInteger(const QString& path, int value);
    // "TRUE", "YES", "Y" and a non-zero number read as true; "FALSE", "NO", "N" and "0" as
    // false (letter case ignored); anything else gives the default. Written as "1"/"0".
    bool ReadBoolean(const QString& path, bool defaultValue) const;
    void WriteBoolean(const QString& path, bool value);
    // Binary values (window and dock layouts) are kept as hexadecimal text.
    QByteArray ReadBinary(const QString& path) const;
    void WriteBinary(const QString& path, const QByteArray& value);

    void DeleteValue(const QString& path);
    // Removes the sub-key with everything below it.
    void DeleteSubTree(const QString& path);
    // Names of the values and of the sub-keys directly under a key.
    QStringList ValueNames(const QString& path) const;
    QStringList SubKeyNames(const QString& path) const;

    // Writes pending changes to the file now.
    void Flush();
    // The file behind the storage (for messages and tests).
    QString FileName() const;

    // "\A\B\C" -> "A/B/C": the key form the INI file uses.
    static QString KeyOf(const QString& path);

private:
    std::unique_ptr<QSettings> m_settings;
};
