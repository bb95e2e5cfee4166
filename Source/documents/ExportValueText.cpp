/*
 * Formats single values for the CSV and INSERT exports. CSV text is appended straight into a
 * reused buffer. Binary values become "\x" hexadecimal, and CsvBinaryFieldBytes reads that form
 * back. SQL literals go through SqlFieldLiteral, which lets money fields take a bare numeric and
 * otherwise switches on the exact value's kind. The text, double and binary helpers each pick
 * their form from the DBMS name.
 */
#include "documents/ExportValueText.h"

#include "core/CatalogNames.h"
#include "platform/ado/AdoMoneySql.h"

#include <cmath>


namespace {

bool NeedsCsvQuotes(const QString& text)
{
    for (const QChar c : text)
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    return false;
}

} // namespace

bool TCsvQuoting::QuotesClass(TAdoFieldClass fieldClass) const
{
    switch (fieldClass) {
    case TAdoFieldClass::Text:
        return Text;
    case TAdoFieldClass::Number:
    case TAdoFieldClass::Boolean:
        return Number;
    case TAdoFieldClass::Date:
        return Date;
    default:
        return false;
    }
}

QString CsvTextValue(const QString& text, bool isNull, bool quoteClass)
{
    QString value;
    AppendCsvTextValue(value, text, isNull, quoteClass);
    return value;
}

void AppendCsvTextValue(QString& out, const QString& text, bool isNull, bool quoteClass)
{
    if (isNull)
        return;
    // Empty text is never written bare, since writing nothing is NULL's form.
    if (!quoteClass && !text.isEmpty() && !NeedsCsvQuotes(text)) {
        out += text;
        return;
    }
    // Written through a pointer into room for the worst case (every character a quote).
    const qsizetype start = out.size();
    // Example: a"b has 3 characters, so 8 are reserved; with its quote doubled, "a""b" takes 6,
    // and the final resize trims the 2 left over.
    out.resize(start + 2 * text.size() + 2);
    QChar* d = out.data() + start;
    *d++ = u'"';
    for (const QChar c : text) {
        if (c == u'"')
            *d++ = u'"';
        *d++ = c;
    }
    *d++ = u'"';
    out.resize(d - out.constData());
}

void AppendCsvBinaryValue(QByteArray& out, QByteArrayView bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    const qsizetype start = out.size();
    // The room is exact: two characters for "\x" and two digits a byte, the high nibble first.
    // Example: byte 0x3F gives "3f".
    out.resize(start + 2 + 2 * bytes.size());
    char* d = out.data() + start;
    *d++ = '\\';
    *d++ = 'x';
    for (const char byte : bytes) {
        *d++ = kDigits[uchar(byte) >> 4];
        *d++ = kDigits[uchar(byte) & 0xF];
    }
}

std::optional<QByteArray> CsvBinaryFieldBytes(QStringView text)
{
    // The length must be even, because "\x" takes two characters and each byte two more; "\x"
    // alone gives an empty array. Upper- and lower-case digits are both read.
    if (!text.startsWith(u"\\x") || text.size() % 2 != 0)
        return std::nullopt;
    const auto digit = [](char16_t c) {
        return c >= u'0' && c <= u'9' ? int(c - u'0')
               : c >= u'a' && c <= u'f' ? int(c - u'a' + 10)
               : c >= u'A' && c <= u'F' ? int(c - u'A' + 10)
                                        : -1;
    };
    QByteArray bytes(text.size() / 2 - 1, Qt::Uninitialized);
    for (qsizetype i = 2, o = 0; i < text.size(); i += 2, ++o) {
        const int high = digit(text[i].unicode());
        const int low = digit(text[i + 1].unicode());
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[o] = char(high << 4 | low);
    }
    return bytes;
}

QString CsvHeaderName(const QString& name)
{
    return u'"' + QString(name).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

QString SqlTextLiteral(const QString& text)
{
    return u'\'' + QString(text).replace(QStringLiteral("'"), QStringLiteral("''")) + u'\'';
}

namespace {

bool IsPostgres(const QString& dbmsName)
{
    return dbmsName.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive);
}

QString SqlDoubleLiteral(double value, const QString& dbmsName)
{
    // -0.0 compares equal to 0, so only the sign bit tells negative zero apart; on PostgreSQL it
    // takes the quoted path.
    const bool negativeZero = value == 0 && std::signbit(value);
    if (std::isfinite(value) && !(negativeZero && IsPostgres(dbmsName))) {
        // The shortest text of a whole double has neither point nor exponent ("1"): the point
        // keeps it a floating-point literal.
        QString text = ExactDoubleText(value);
        // Example: 2.0 gives "2", which becomes "2.0"; "0.5" is kept as it is.
        if (!text.contains(u'.') && !text.contains(u'e'))
            text += QLatin1String(".0");
        return text;
    }
    if (IsPostgres(dbmsName))
        return u'\'' + ExactDoubleText(value) + u'\'';
    if (std::isnan(value))
        return QStringLiteral("NULL");
    // Only infinities reach this line: NaN returned NULL above, and every other finite value left
    // in the first branch.
    return value > 0 ? QStringLiteral("9e999") : QStringLiteral("-9e999");
}

} // namespace

QString SqlExactLiteral(const TExactValue& value, const QString& dbmsName)
{
    switch (value.Kind) {
    case TExactValue::TKind::Null:
        return QStringLiteral("NULL");
    case TExactValue::TKind::Integer:
    case TExactValue::TKind::Boolean:
        return ExactText(value);
    case TExactValue::TKind::Real:
        return SqlDoubleLiteral(value.Real, dbmsName);
    case TExactValue::TKind::Binary:
        return SqlBinaryLiteral(value.Bytes, dbmsName);
    case TExactValue::TKind::Text:
        return SqlTextLiteral(value.Text);
    case TExactValue::TKind::Date:
    case TExactValue::TKind::Time:
    case TExactValue::TKind::DateTime:
        return SqlTextLiteral(ExactText(value));
    }
    return QStringLiteral("NULL");
}

QString SqlFieldLiteral(const TAdoFieldDef& def, const TExactValue& value, const QString& dbmsName)
{
    // When NumericLiteral gives nullopt, the money value falls through to the general literal.
    if (AdoMoneySql::IsMoney(def))
        if (const std::optional<QString> numeric = AdoMoneySql::NumericLiteral(value))
            return *numeric;
    return SqlExactLiteral(value, dbmsName);
}

QString SqlBinaryLiteral(const QByteArray& bytes, const QString& dbmsName)
{
    // toHex gives lower-case digits, and toUpper makes every server form upper case. PostgreSQL is
    // tested first, so a name that holds both names takes its form.
    const QString hex = QString::fromLatin1(bytes.toHex()).toUpper();
    if (IsPostgres(dbmsName))
        return QStringLiteral("'\\x") + hex + u'\'';
    if (dbmsName.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive))
        return QStringLiteral("0x") + hex;
    return QStringLiteral("X'") + hex + u'\'';
}

QString SqlColumnName(const QString& name, const QString& dbmsName)
{
    return QuoteCatalogName(name, dbmsName);
}
