#pragma once
#include <QDate>

// Excel's date numbers: whole days since 1899-12-30 (1900-03-01 is 61, as Excel counts a
// 29 February 1900 that never was) plus the time of day as a fraction of a day.
constexpr qint64 XlsxMicrosecondsPerDay = 86'400'000'000;

struct TXlsxDateNumber {
    double Value = 0;
    // Read back and rounded to the microsecond (to the millisecond for a time of whole
    // milliseconds), the number gives the date and time it was made of. Every microsecond is
    // held up to 2079-06-04 and whole milliseconds on every date; later a finer time is held to
    // the step a double has there, more than a microsecond.
    bool Exact = true;
};

// A date from 1900-01-01 and a microsecond of that day (0 to XlsxMicrosecondsPerDay - 1), the
// double nearest to their number. It stays below the next day's however near midnight the time
// is, even where the nearest double would be the next day's.
TXlsxDateNumber XlsxDateNumber(const QDate& date, qint64 microsecondOfDay);

// A time of day alone: its fraction of a day, which holds every microsecond.
double XlsxTimeNumber(qint64 microsecondOfDay);
