/*
 * Maps registry-style paths onto keys of one INI-format QSettings object whose file is chosen
 * once, at construction: the user's file when RefusedFile returns empty, else a file in a
 * temporary folder kept for the process. Every method first normalises its path through KeyOf, so
 * "\A\B\" and "A/B" reach the same key. Integers, booleans and binary values are all written and
 * read as strings through WriteString and ReadString. The group queries enter a group on the
 * shared QSettings and leave it before returning.
 */
#include "platform/storage/AppStorage.h"

#include "Common/RegularFile.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Where Qt keeps the user's INI file of organisation "VelgranoSoft", application "Quillet".
QString UserSettingsFile()
{
    // The path is computed here rather than asked of QSettings, so RefusedFile can inspect it
    // before any QSettings opens it.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/VelgranoSoft/Quillet.ini");
}

// The settings of a run whose file is refused: shared by every instance, gone at exit.
QString RunOnlySettingsFile()
{
    // A function-local static: the folder is made on the first call and kept until the process
    // ends, so every instance of the run gets the same file; QTemporaryDir removes the folder with
    // its contents when it is destroyed.
    static const QTemporaryDir folder;
    return folder.filePath(QStringLiteral("Quillet.ini"));
}

} // namespace

// The file is named, not found by organisation and application, so that Qt reads no other file
// beside it (an organisation-wide or system-wide one) that could block just the same.
TAppStorage::TAppStorage()
    : m_settings(std::make_unique<QSettings>(RefusedFile().isEmpty() ? UserSettingsFile() : RunOnlySettingsFile(),
                                             QSettings::IniFormat))
{
}

// Empty both when nothing stands at the path yet (the file will be created there) and when
// IsRegularFile accepts what stands there.
QString TAppStorage::RefusedFile()
{
    const QString file = UserSettingsFile();
    return QFileInfo::exists(file) && !IsRegularFile(file) ? file : QString();
}

TAppStorage::~TAppStorage() = default;

// Example: "\ShortCuts\Main\" becomes "/ShortCuts/Main/", then loses its leading and trailing
// slashes to give "ShortCuts/Main"; doubled inner slashes stay, and an all-slash path gives an
// empty key.
QString TAppStorage::KeyOf(const QString& path)
{
    QString key = path;
    key.replace('\\', '/');
    while (key.startsWith('/'))
        key.remove(0, 1);
    while (key.endsWith('/'))
        key.chop(1);
    return key;
}

bool TAppStorage::ValueStored(const QString& path) const
{
    return m_settings->contains(KeyOf(path));
}

// A key that is only a group holds no value, so contains is false for it; the group is then
// entered to see whether anything lies below it.
bool TAppStorage::PathExists(const QString& path) const
{
    QSettings& settings = *m_settings;
    const QString key = KeyOf(path);
    if (settings.contains(key))
        return true;
    // beginGroup and endGroup must pair: QSettings keeps the group as state, and every later
    // full-key lookup would otherwise be taken relative to it.
    settings.beginGroup(key);
    const bool found = !settings.childKeys().isEmpty() || !settings.childGroups().isEmpty();
    settings.endGroup();
    return found;
}

QString TAppStorage::ReadString(const QString& path, const QString& defaultValue) const
{
    // An absent key gives an invalid QVariant, which is what tells a missing value from a stored
    // empty string.
    const QVariant value = m_settings->value(KeyOf(path));
    if (!value.isValid())
        return defaultValue;
    // A hand-edited value with unquoted commas reads back as a list: give the text as written.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(", ");
    return value.toString();
}

void TAppStorage::WriteString(const QString& path, const QString& value)
{
    m_settings->setValue(KeyOf(path), value);
}

int TAppStorage::ReadInteger(const QString& path, int defaultValue) const
{
    bool ok = false;
    // A missing value reads as an empty string, and toInt then fails; blanks are trimmed first, so
    // " 42 " reads 42 while "4x" gives the default.
    const int value = ReadString(path).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

void TAppStorage::WriteInteger(const QString& path, int value)
{
    WriteString(path, QString::number(value));
}

bool TAppStorage::ReadBoolean(const QString& path, bool defaultValue) const
{
    if (!ValueStored(path))
        return defaultValue;
    // Example: " yes " reads true, "-1" true, "0" false, and "maybe" or an empty string gives the
    // default.
    const QString text = ReadString(path).trimmed().toUpper();
    if (text == "TRUE" || text == "YES" || text == "Y")
        return true;
    if (text == "FALSE" || text == "NO" || text == "N")
        return false;
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok ? number != 0 : defaultValue;
}

void TAppStorage::WriteBoolean(const QString& path, bool value)
{
    WriteString(path, value ? "1" : "0");
}

QByteArray TAppStorage::ReadBinary(const QString& path) const
{
    // Two hex digits per byte, as WriteBinary writes them; a missing value gives an empty array.
    return QByteArray::fromHex(ReadString(path).toLatin1());
}

void TAppStorage::WriteBinary(const QString& path, const QByteArray& value)
{
    WriteString(path, QString::fromLatin1(value.toHex()));
}

void TAppStorage::DeleteValue(const QString& path)
{
    QSettings& settings = *m_settings;
    const QString key = KeyOf(path);
    // Removed only when a value stands there: QSettings::remove on a group name would delete the
    // whole group, which is DeleteSubTree's job.
    if (settings.contains(key))
        settings.remove(key);
}

void TAppStorage::DeleteSubTree(const QString& path)
{
    // With an empty key, for example from a path of only slashes, QSettings::remove clears every
    // key of the current group, here the whole file.
    m_settings->remove(KeyOf(path));
}

QStringList TAppStorage::ValueNames(const QString& path) const
{
    QSettings& settings = *m_settings;
    settings.beginGroup(KeyOf(path));
    // childKeys lists only the values directly in the group, not those of deeper groups.
    const QStringList names = settings.childKeys();
    settings.endGroup();
    return names;
}

QStringList TAppStorage::SubKeyNames(const QString& path) const
{
    QSettings& settings = *m_settings;
    settings.beginGroup(KeyOf(path));
    const QStringList names = settings.childGroups();
    settings.endGroup();
    return names;
}

void TAppStorage::Flush() { m_settings->sync(); }

QString TAppStorage::FileName() const { return m_settings->fileName(); }
