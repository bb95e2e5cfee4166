#pragma once
#include "platform/ado/AdoRowStore.h"

#include <cstddef>

// PostgreSQL's money as psqlODBC gives it: the text the server writes in the session's
// lc_monetary, with its currency sign, grouping and sign ("$1,000,000.00", "-$1.50",
// "-1.000.000,00 €", "￥-150", "CHF- 1.50", "($1.50)"). Stored as text of a plain decimal with
// the session's fraction digits ("1000000.00", "-1.50", "-150"): the form a money column reads
// back, without a currency sign, grouping or exponent, to the last cent of the type's range,
// which a double does not hold. It has always that many fraction digits, so that a value says
// the format it was read in (AdoMoneySql::ReadValueSql). The text's digits in order are the amount in the currency's
// smallest unit, negative where a minus sign or an opening parenthesis shows; the text alone
// cannot tell the decimal point from grouping ("1.000" is a thousand or one), so the session's
// fraction digits place it. A text without digits, or with more than the type holds, is set
// unreadable.
namespace AdoMoneyText {

// fractionDigits: the session's, 0 to 10 (PostgreSQL's scale of a money value as numeric).
void Store(TAdoRowStore& store, int column, const char16_t* text, size_t units, int fractionDigits);
// The same text in UTF-8.
void Store(TAdoRowStore& store, int column, const char* utf8, size_t bytes, int fractionDigits);

} // namespace AdoMoneyText
