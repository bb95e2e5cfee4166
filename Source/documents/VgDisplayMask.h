#pragma once
// Display masks of the grid's number and date columns, written in the run-time library's
// FormatFloat and FormatDateTime syntax, applied with the locale's separators.
#include <QDateTime>
#include <QString>

namespace VgDisplayMask {

// Sections "positive;negative;zero"; 0 and # digit places, the first "." the decimal point, a ","
// among the integer places groups thousands, E+/E-/e+/e- exponents, '...' and "..." literals.
QString FormatFloat(const QString& mask, double value);
// d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes after h), yy yyyy, h hh, n nn, s ss, z zzz,
// c t tt, am/pm a/p ampm, / and : separators, '...' and "..." literals.
QString FormatDateTime(const QString& mask, const QDateTime& value);

} // namespace VgDisplayMask
