#include "platform/xlsx/XlsxDateNumber.h"

#include <cmath>

namespace {

constexpr double kMicrosecondsPerDay = double(XlsxMicrosecondsPerDay);

// Excel's 1 is 1900-01-01: the days before its false leap day are one fewer than counted from
// 1899-12-30.
constexpr qint64 kFirstDayAfterFalseLeapDay = 61;

} // namespace

TXlsxDateNumber XlsxDateNumber(const QDate& date, qint64 microsecondOfDay)
{
    static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    qint64 days = date.toJulianDay() - epoch;
    if (days < kFirstDayAfterFalseLeapDay)
        --days;
    const double day = double(days);
    TXlsxDateNumber number;
    // The fraction is as near as a double gets, and the sum is rounded once: within little more
    // than half a step of a double of the exact number.
    number.Value = day + double(microsecondOfDay) / kMicrosecondsPerDay;
    if (number.Value >= day + 1)
        number.Value = std::nextafter(day + 1, day);
    if (microsecondOfDay % 1000 != 0) {
        // The number less its day is exact: the two are within a factor of two of each other.
        number.Exact = std::llround((number.Value - day) * kMicrosecondsPerDay) == microsecondOfDay;
    }
    return number;
}

double XlsxTimeNumber(qint64 microsecondOfDay)
{
    return double(microsecondOfDay) / kMicrosecondsPerDay;
}
