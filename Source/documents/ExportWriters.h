#pragma once
#include "documents/ExportValueText.h"

#include <QString>

class TExportProgress;
class TExportRows;
struct TAdoFieldDef;

// What an export did: rows written, whether the user stopped it, how many values held a
// character that CP932 cannot hold (written as "?"), how many the driver could not give
// (written as NULL), and how many instants had no one offset from UTC (written as the
// session's wall clock without one: the nearest the rows hold, which reads back as the same
// instant in a session of the same zone but for the repeated hour).
struct TExportOutcome {
    qint64 Rows = 0;
    bool Cancelled = false;
    qint64 UnmappableValues = 0;
    qint64 UnreadableValues = 0;
    qint64 InstantsWithoutOffset = 0;
};

// The row loops of the exports. Each streams the rows into the file (never the whole file in
// memory), reads the cancel flag before every row, and puts the file in place at the end, also
// after a cancel (the rows written so far stay). On an error nothing is left behind and an
// existing file keeps its contents. Progress is optional (nullptr: none shown).
TExportOutcome WriteCsvFile(TExportRows& rows, const QString& path, bool header, const TCsvQuoting& quoting,
                            TExportProgress* progress);
// One "INSERT INTO table [(columns)] VALUES (...);" line per row. The table name goes in as
// typed; the column names are quoted for the server where they are not plain identifiers.
TExportOutcome WriteInsertScriptFile(TExportRows& rows, const QString& path, const QString& tableName,
                                     bool withColumnNames, const QString& dbmsName, TExportProgress* progress);

// Counts a value of a field of instants that has no one offset from UTC (AdoIsInstantWithoutOffset).
void CountInstantWithoutOffset(const TAdoFieldDef& def, const TExactValue& value, qint64& count);
// What the closing messages call such values.
QString InstantsWithoutOffsetName();

// The message after an export: completion, or how many rows a cancelled export wrote; then,
// when values were written with "?", how many. An export that lacks values the driver could not
// give, or holds instants without their offset, is not an exact copy: it says how many instead
// of reporting completion.
void ReportExportOutcome(const TExportOutcome& outcome);
// The warning for values the driver could not give, when there are any (every kind of export).
void ReportUnreadableValues(qint64 count);
