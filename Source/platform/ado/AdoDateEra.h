#pragma once
#include "Common/ExactValue.h"

#include <QStringList>

// A date psqlODBC gives without its era: it reads PostgreSQL's '0044-03-15 BC' as the year 44,
// so 44 BC and AD 44 both come as 0044-03-15 (as a date structure and as text alike). A day
// whose leap year is of one era only comes as text no calendar date has ("0045-02-29", 45 BC
// being a leap year and AD 45 not).
namespace AdoDateEra {

// The days such a value may stand for, as PostgreSQL reads them ("0044-03-15",
// "0044-03-15 BC"): those of both eras that exist in the server's calendar (which begins on
// 4714-11-24 BC), one or two. A value of any other form (a year already before the common era,
// a text of another form) stands for itself alone: its exact text.
QStringList Readings(const TExactValue& value);

} // namespace AdoDateEra
