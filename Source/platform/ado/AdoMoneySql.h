#pragma once
#include "Common/ExactValue.h"
#include "platform/ado/AdoField.h"

#include <QString>
#include <optional>

// A money value as the program writes or binds it for PostgreSQL. Money's own input reads the
// session's lc_monetary: where "." groups digits (de_DE) '12.34' is 1.234,00 €, and where it is
// no sign of the locale's (fr_FR) '1000000.00' is refused. Its conversion from numeric reads
// nothing of the locale but the fraction digits, so every amount reaches the server as a
// numeric, converted to money there.
namespace AdoMoneySql {

// A money column as the ODBC layer reads it (AdoOdbcDriver): a currency of fixed digits.
bool IsMoney(const TAdoFieldDef& def);
// The SQL of a field's value given by `value` (a "?" marker or a literal): `value` itself, or
// for money the numeric it reads as, converted to money ("CAST(CAST(? AS numeric) AS money)"),
// which a condition needs as well: money = numeric has no operator.
QString ValueSql(const TAdoFieldDef& def, const QString& value);
// The SQL of a money value as it was read, given by `value`: the same stored amount whatever
// lc_monetary the session has now. Money is a count of the currency's smallest unit that the
// session's fraction digits place the point in: the count read as 12.34 where money has cents
// reads 1234 where it has none, and the numeric 12.34 is then a count of 12. A value read keeps
// the fraction digits of the session that read it (AdoMoneyText: "12.34", "1234"), so the
// numeric is shifted by the difference between those and the session's now, which the
// statement itself asks (a session may change its format between the read and the write).
// Nothing for a value of any other form, which is taken as an amount of the session's format.
std::optional<QString> ReadValueSql(const QString& value, const TExactValue& read);
// A money value (a plain decimal as the cell holds it, "-12.34") as the bare numeric literal
// that an INSERT converts to money; nothing for any other text, which stays a quoted string.
std::optional<QString> NumericLiteral(const TExactValue& value);

} // namespace AdoMoneySql
