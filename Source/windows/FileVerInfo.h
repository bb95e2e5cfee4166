#pragma once
#include <QIcon>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

// A file's version information: translations (language, code page) and one string table per
// translation key ("041103A4"). Linux files carry none, so the program's own block is compiled
// in; any other file has no block and every value is empty.
struct TVersionBlock {
    QList<QPair<quint16, quint16>> Translations;
    QMap<QString, QMap<QString, QString>> StringTables;
};

class TFileVerInfo {
public:
    TFileVerInfo();

    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& name);

    QString GetTranslation() const;
    QString GetStringValue(const QString& name) const;
    QString CompanyName() const { return GetStringValue("CompanyName"); }
    QString FileVersion() const { return GetStringValue("FileVersion"); }
    QString LegalCopyright() const { return GetStringValue("LegalCopyright"); }
    QString ProductName() const { return GetStringValue("ProductName"); }
    QIcon LargeIcon() const { return m_largeIcon; }
    QIcon SmallIcon() const { return m_smallIcon; }

    // The block of the program itself.
    static TVersionBlock ProgramVersionBlock();
    // Reads the given block as if it came from the file (tests use blocks of their own).
    void SetBlock(const TVersionBlock& block) { m_block = block; m_hasBlock = true; }
    // The language identifier of the user's default language (0x0411 for Japanese).
    static quint16 UserDefaultLanguageId();

private:
    QString m_fileName;
    TVersionBlock m_block;
    bool m_hasBlock = false;
    QIcon m_largeIcon;
    QIcon m_smallIcon;
};
