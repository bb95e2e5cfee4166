#pragma once
#include <QString>

class TExportRows;

// What an Excel export wrote, and what Excel's limits kept out.
struct TExcelOutcome {
    qint64 Rows = 0;          // rows written below the header
    qint64 CutStrings = 0;    // texts cut to Excel's 32,767 characters
    qint64 RowsLeftOut = 0;   // rows past Excel's last row
    qint64 BinaryValues = 0;  // binary values, left empty
    qint64 RoundedTimes = 0;  // date-times from 2079-06-05 on that a double holds to a coarser step
    qint64 UnreadableValues = 0; // values the driver could not give, left empty
    qint64 InstantsWithoutOffset = 0; // instants of a wall clock that names two (or an unknown zone's)
};

// Writes the rows into a new workbook of one sheet: the field names in row 1, then one row per
// record, each value in its own type (numbers that a double would change, and dates before
// 1900, as text; NULL and binary values empty). Date-times keep their whole fraction of a second
// and are the wall-clock time the grid shows (a timestamptz without its offset: a workbook has
// no time zones). The workbook is written into a temporary file in the target's folder and
// takes the target's place only when it is complete: a failure keeps an existing file as it was
// and leaves nothing behind. A replaced file's mode is kept; a new one gets the mode the umask
// gives a new file. Raises EVgError naming the file.
TExcelOutcome WriteExcelFile(TExportRows& rows, const QString& path, const QString& sheetName);

// After an export that Excel's limits cut (a workbook's lack of time zones among them): one
// message naming each kind and how many; then the values the driver could not give, when there
// are any.
void ReportExcelLimits(const TExcelOutcome& outcome);
