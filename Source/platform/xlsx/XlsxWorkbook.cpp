#include "platform/xlsx/XlsxWorkbook.h"

#include "Common/VgError.h"
#include "Common/VgFormat.h"
#include "platform/xlsx/XlsxDateNumber.h"

#include <QFile>
#include <xlsxwriter.h>

namespace {

constexpr int kMaxSheetNameChars = 31;

bool IsHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// "_xHHHH_" at `at`: what spreadsheet programs read as the character HHHH.
bool IsEscapeAt(const QString& text, qsizetype at)
{
    if (at + 7 > text.size() || text[at] != u'_' || text[at + 1] != u'x' || text[at + 6] != u'_')
        return false;
    for (qsizetype i = at + 2; i < at + 6; ++i)
        if (!IsHexDigit(text[i]))
            return false;
    return true;
}

// Text as the workbook's XML can hold it: a surrogate without its partner becomes U+FFFD, and a
// control character (other than tab, LF, CR) is written in Excel's escape "_xHHHH_", as
// spreadsheet programs read it back. Text that already looks like such an escape has its
// underscore escaped ("_x005F_"), so that it reads back as written rather than as the character.
QByteArray XmlSafeUtf8(const QString& text)
{
    bool clean = true;
    for (qsizetype i = 0; i < text.size() && clean; ++i) {
        const QChar c = text[i];
        clean = !((c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c.isSurrogate()
                  || IsEscapeAt(text, i));
    }
    if (clean)
        return text.toUtf8();
    QString safe;
    safe.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            safe += c;
            safe += text[++i];
        } else if (c.isSurrogate()) {
            safe += QChar::ReplacementCharacter;
        } else if (IsEscapeAt(text, i)) {
            safe += QStringLiteral("_x005F_");
        } else if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') {
            safe += QStringLiteral("_x") + QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0') + u'_';
        } else {
            safe += c;
        }
    }
    return safe.toUtf8();
}

lxw_format* NumberFormat(lxw_workbook* workbook, const char* pattern)
{
    lxw_format* format = workbook_add_format(workbook);
    format_set_num_format(format, pattern);
    return format;
}

} // namespace

TXlsxWorkbook::TXlsxWorkbook(const QString& path, const QString& sheetName)
    : TXlsxWorkbook(QFile::encodeName(path), path, sheetName)
{
}

// The library writes by name only: an open file (an unnamed one included) is named through
// its descriptor.
TXlsxWorkbook::TXlsxWorkbook(QFileDevice& file, const QString& sheetName)
    : TXlsxWorkbook("/proc/self/fd/" + QByteArray::number(file.handle()), file.fileName(), sheetName)
{
}

TXlsxWorkbook::TXlsxWorkbook(const QByteArray& writtenPath, const QString& path, const QString& sheetName)
    : m_path(path)
{
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    m_workbook = workbook_new_opt(writtenPath.constData(), &options);
    if (!m_workbook)
        throw EVgError(VgFormat(QStringLiteral("ファイルを作成できません: %s"), {path}));
    m_sheet = workbook_add_worksheet(m_workbook, sheetName.toUtf8().constData());
    if (!m_sheet) {
        workbook_close(m_workbook);
        m_workbook = nullptr;
        throw EVgError(VgFormat(QStringLiteral("シート名が正しくありません: %s"), {sheetName}));
    }
    worksheet_activate(m_sheet);
    worksheet_select(m_sheet);
    m_dateFormat = NumberFormat(m_workbook, "yyyy/mm/dd");
    m_dateTimeFormat = NumberFormat(m_workbook, "yyyy/mm/dd hh:mm:ss");
    m_timeFormat = NumberFormat(m_workbook, "hh:mm:ss");
}

TXlsxWorkbook::~TXlsxWorkbook()
{
    // A workbook given up on still frees its memory and temporary files; the caller removes
    // whatever file it may have begun.
    if (m_workbook)
        workbook_close(m_workbook);
}

void TXlsxWorkbook::Check(int error)
{
    if (error != LXW_NO_ERROR)
        throw EVgError(VgFormat(QStringLiteral("ファイルに書き込めません: %s"), {m_path}) + u'\n'
                       + QString::fromUtf8(lxw_strerror(lxw_error(error))));
}

void TXlsxWorkbook::WriteString(int row, int column, const QString& text)
{
    Check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), XmlSafeUtf8(text).constData(), nullptr));
}

void TXlsxWorkbook::WriteNumber(int row, int column, double value)
{
    WriteNumberCell(row, column, value, nullptr, true);
}

void TXlsxWorkbook::WriteNumberCell(int row, int column, double value, lxw_format* format, bool everyDigit)
{
    Check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, format));
    if (everyDigit && TXlsxExactNumbers::NeedsExactText(value) && !m_exactNumbers.Add(m_sheet, row, column, value))
        Check(LXW_ERROR_CREATING_TMPFILE);
}

void TXlsxWorkbook::WriteBoolean(int row, int column, bool value)
{
    Check(worksheet_write_boolean(m_sheet, lxw_row_t(row), lxw_col_t(column), value ? 1 : 0, nullptr));
}

void TXlsxWorkbook::WriteDate(int row, int column, const QDate& date)
{
    WriteNumberCell(row, column, XlsxDateNumber(date, 0).Value, m_dateFormat, false);
}

bool TXlsxWorkbook::WriteDateTime(int row, int column, const QDate& date, qint64 microsecondOfDay)
{
    // The library writes 16 digits: from 1927 on a step of almost a microsecond, which reads back
    // a microsecond off one time in five. A time finer than a millisecond is written in full; a
    // whole millisecond is far coarser than that step and keeps the library's text, which spares
    // the common whole seconds the rewriting of the sheet that full digits cost.
    const TXlsxDateNumber number = XlsxDateNumber(date, microsecondOfDay);
    WriteNumberCell(row, column, number.Value, m_dateTimeFormat, microsecondOfDay % 1000 != 0);
    return number.Exact;
}

void TXlsxWorkbook::WriteTime(int row, int column, qint64 microsecondOfDay)
{
    // 16 digits of a fraction of a day are steps of picoseconds.
    WriteNumberCell(row, column, XlsxTimeNumber(microsecondOfDay), m_timeFormat, false);
}

void TXlsxWorkbook::Close()
{
    if (!m_exactNumbers.Apply(m_sheet))
        Check(LXW_ERROR_CREATING_TMPFILE);
    lxw_workbook* workbook = m_workbook;
    m_workbook = nullptr;
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR)
        throw EVgError(VgFormat(QStringLiteral("ファイルに書き込めません: %s"), {m_path}) + u'\n'
                       + QString::fromUtf8(lxw_strerror(error)));
}

QString XlsxSheetName(const QString& baseName)
{
    QString name = baseName;
    for (QChar& c : name)
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = u'_';
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    while (name.endsWith(u'\''))
        name.chop(1);
    if (name.size() > kMaxSheetNameChars) {
        name.truncate(kMaxSheetNameChars);
        // A surrogate pair is never cut in two; an apostrophe left at the end is dropped too.
        if (name.back().isHighSurrogate())
            name.chop(1);
        while (name.endsWith(u'\''))
            name.chop(1);
    }
    return name.isEmpty() ? QStringLiteral("Result") : name;
}
