#include "documents/ExportValueText.h"

#include "core/CatalogNames.h"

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

QString ExportLineText(const QString& text)
{
    if (!text.contains(u'\r'))
        return text;
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}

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
    if (isNull) {
        if (quoteClass)
            out += QLatin1String("\"\"");
        return;
    }
    // Most values hold no CR: they are read where they are, without a copy.
    QString withoutLineBreaks;
    if (text.contains(u'\r'))
        withoutLineBreaks = ExportLineText(text);
    const QString& value = withoutLineBreaks.isNull() ? text : withoutLineBreaks;
    if (!quoteClass && !NeedsCsvQuotes(value)) {
        out += value;
        return;
    }
    // Written through a pointer into room for the worst case (every character a quote).
    const qsizetype start = out.size();
    out.resize(start + 2 * value.size() + 2);
    QChar* d = out.data() + start;
    *d++ = u'"';
    for (const QChar c : value) {
        if (c == u'"')
            *d++ = u'"';
        *d++ = c;
    }
    *d++ = u'"';
    out.resize(d - out.constData());
}

QByteArray CsvBytesValue(const QByteArray& bytes, bool isNull, bool quoteClass)
{
    if (isNull)
        return quoteClass ? QByteArrayLiteral("\"\"") : QByteArray();
    const bool special = bytes.contains(',') || bytes.contains('"') || bytes.contains('\r') || bytes.contains('\n');
    if (!quoteClass && !special)
        return bytes;
    return '"' + QByteArray(bytes).replace("\"", "\"\"") + '"';
}

QString CsvHeaderName(const QString& name)
{
    return u'"' + QString(name).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

QString SqlTextLiteral(const QString& text)
{
    return u'\'' + ExportLineText(text).replace(QStringLiteral("'"), QStringLiteral("''")) + u'\'';
}

namespace {

bool IsPostgres(const QString& dbmsName)
{
    return dbmsName.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive);
}

QString SqlDoubleLiteral(double value, const QString& dbmsName)
{
    if (std::isfinite(value))
        return ExactDoubleText(value);
    if (IsPostgres(dbmsName))
        return u'\'' + ExactDoubleText(value) + u'\'';
    if (std::isnan(value))
        return QStringLiteral("NULL");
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

QString SqlBinaryLiteral(const QByteArray& bytes, const QString& dbmsName)
{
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
