#pragma once
#include "documents/CsvImportMapping.h"

#include <QString>
#include <QStringList>
#include <optional>

class TAdoConnection;
class TExportProgress;

struct TCsvImportRequest {
    QString Schema;
    QString Table;
    QString FileName;
    bool DeleteRows = false;
    bool IgnoreErrors = false;
    bool FirstLineAsSchema = false;
    std::optional<TCsvMapping> Mapping; // nullopt: by position
};

// What an import did. A cancelled import changed nothing.
struct TCsvImportOutcome {
    qint64 Added = 0;
    bool Cancelled = false;
    // One line per skipped record: "<line>行目: <error>".
    QStringList Skipped;
};

// Appends a CSV file to a table, all or nothing. The file is read through first (records
// counted, anything unreadable refused) before the table is touched; then the optional DELETE
// and every row run in one transaction (a savepoint inside one the user has open, which stays
// open), as multi-row INSERTs with bound values that name only the fields the record gives. An
// error that is not skipped, a cancel, a lost connection roll everything back, DELETE
// included. Skipped rows are retried one by one under savepoints, so the rows around them stay.
// The second reading of the file and the typing of its values run on a thread of their own
// (TCsvRecordFeed) while the rows before them are written.
class TCsvTableImport {
public:
    TCsvTableImport(TAdoConnection& connection, const QString& dbmsName);

    // Raises EVgError naming the file or the line, and saying that nothing was imported.
    TCsvImportOutcome Run(const TCsvImportRequest& request, TExportProgress* progress);

    // Rows a multi-row INSERT carries at most: on PostgreSQL each statement is one round trip
    // and one planning by the server, so fewer, larger statements save time.
    static constexpr int kRowsPerStatement = 1000;

private:
    TCsvImportOutcome Import(const TCsvImportRequest& request, TExportProgress* progress);

    TAdoConnection& m_connection;
    QString m_dbmsName;
};

// The message after an import: completion, the cancel, or the rows added and skipped (the first
// skipped lines in the text, all of them in the details).
void ReportImportOutcome(const TCsvImportOutcome& outcome);
