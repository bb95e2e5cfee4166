#include "platform/ado/AdoMoneySql.h"

namespace {

// "-12.34", "0", "1000000.50": a sign, digits, a point with digits after it. Nothing else may
// stand bare in SQL.
bool IsPlainDecimal(QStringView text)
{
    qsizetype i = text.startsWith(u'-') ? 1 : 0;
    const qsizetype whole = i;
    while (i < text.size() && text[i].unicode() >= u'0' && text[i].unicode() <= u'9')
        ++i;
    if (i == whole)
        return false;
    if (i == text.size())
        return true;
    if (text[i] != u'.' || ++i == text.size())
        return false;
    while (i < text.size() && text[i].unicode() >= u'0' && text[i].unicode() <= u'9')
        ++i;
    return i == text.size();
}

} // namespace

namespace AdoMoneySql {

bool IsMoney(const TAdoFieldDef& def)
{
    return def.DataType == TAdoFieldType::Currency && def.Precision > 0;
}

QString ValueSql(const TAdoFieldDef& def, const QString& value)
{
    return IsMoney(def) ? QStringLiteral("CAST(CAST(%1 AS numeric) AS money)").arg(value) : value;
}

std::optional<QString> ReadValueSql(const QString& value, const TExactValue& read)
{
    if (read.Kind != TExactValue::TKind::Text || !IsPlainDecimal(read.Text))
        return std::nullopt;
    const qsizetype point = read.Text.indexOf(u'.');
    const qsizetype readDigits = point < 0 ? 0 : read.Text.size() - point - 1;
    // power() of a numeric to a whole exponent is exact, and so is the product: the money is
    // the count read, to the last unit.
    return QStringLiteral("CAST(CAST(%1 AS numeric) * power(10::numeric, %2 - scale(CAST(CAST(0 AS money) AS numeric))) "
                          "AS money)")
        .arg(value)
        .arg(readDigits);
}

std::optional<QString> NumericLiteral(const TExactValue& value)
{
    if (value.Kind == TExactValue::TKind::Integer)
        return ExactText(value);
    if (value.Kind == TExactValue::TKind::Text && IsPlainDecimal(value.Text))
        return value.Text;
    return std::nullopt;
}

} // namespace AdoMoneySql
