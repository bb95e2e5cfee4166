/*
 * Gives a file's version strings and icons from a block compiled into the program instead of
 * reading the file. SetFileName compares the file with the running program. Only on a match does
 * it load ProgramVersionBlock and the application window icon; any other file is left blank. Each
 * value is read through GetStringValue. That calls GetTranslation, which picks a translation key
 * from the user's locale language, and then looks the name up in that key's string table. SetBlock
 * can put in any block, after which the same lookups apply.
 */
#include "windows/FileVerInfo.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>

namespace {

const char* const ProgramTranslationKey = "041103A4";

} // namespace

// A new object therefore describes the running program and has its block.
TFileVerInfo::TFileVerInfo() { SetFileName(QApplication::applicationFilePath()); }

TVersionBlock TFileVerInfo::ProgramVersionBlock()
{
    TVersionBlock block;
    block.Translations.append({0x0411, 0x03A4});
    block.StringTables[ProgramTranslationKey] = {
        {"ProductName", "Velgrano Quillet"},
        {"FileVersion", QStringLiteral(QUILLET_VERSION)},
        {"LegalCopyright", "Copyright (C) VelgranoSoft"},
        {"CompanyName", "VelgranoSoft"},
        {QString::fromUtf8("サポートWebサイト"), "https://velgrano.example/quillet/"},
    };
    return block;
}

quint16 TFileVerInfo::UserDefaultLanguageId()
{
    // Primary language identifiers with the sub-language of the main country.
    switch (QLocale().language()) {
    case QLocale::Japanese: return 0x0411;
    case QLocale::English: return 0x0409;
    case QLocale::German: return 0x0407;
    case QLocale::French: return 0x040C;
    case QLocale::Chinese: return 0x0804;
    case QLocale::Korean: return 0x0412;
    case QLocale::Hungarian: return 0x040E;
    default: return 0x0400;
    }
}

void TFileVerInfo::SetFileName(const QString& name)
{
    m_fileName = name;
    m_hasBlock = false;
    m_block = {};
    m_largeIcon = m_smallIcon = QIcon();
    // Canonical paths are compared, so a link to the program or a relative name of it still counts
    // as the program. A name that does not resolve to the program leaves the block and icons
    // empty.
    const bool isProgram = !name.isEmpty()
        && QFileInfo(name).canonicalFilePath()
            == QFileInfo(QApplication::applicationFilePath()).canonicalFilePath();
    if (!isProgram)
        return;
    SetBlock(ProgramVersionBlock());
    m_largeIcon = m_smallIcon = QApplication::windowIcon();
}

QString TFileVerInfo::GetTranslation() const
{
    if (!m_hasBlock || m_block.Translations.isEmpty())
        return {};
    const quint16 language = UserDefaultLanguageId();
    QPair<quint16, quint16> chosen = m_block.Translations.first();
    for (const auto& translation : m_block.Translations)
        if (translation.first == language)
            chosen = translation;   // the last one of the user's language wins
    // Each half is four upper-case hex digits, so the pair (0x0411, 0x03A4) gives "041103A4", the
    // key of the program's string table. A language with no translation falls back to the first
    // pair.
    return QString("%1%2")
        .arg(chosen.first, 4, 16, QLatin1Char('0'))
        .arg(chosen.second, 4, 16, QLatin1Char('0'))
        .toUpper();
}

QString TFileVerInfo::GetStringValue(const QString& name) const
{
    if (!m_hasBlock)
        return {};
    // A key or name missing from the tables gives an empty string.
    return m_block.StringTables.value(GetTranslation()).value(name);
}
