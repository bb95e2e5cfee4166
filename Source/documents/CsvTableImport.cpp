#include "documents/CsvTableImport.h"

#include "Common/VgError.h"
#include "Common/VgFormat.h"
#include "core/CatalogNames.h"
#include "core/Prompter.h"
#include "documents/CsvFieldValue.h"
#include "documents/CsvRecordFeed.h"
#include "documents/ExportProgress.h"
#include "platform/ado/AdoCommand.h"
#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoDataSet.h"
#include "platform/ado/AdoDriver.h"
#include "platform/ado/AdoError.h"
#include "platform/ado/AdoMoneySql.h"
#include "platform/csv/CsvReader.h"

#include <QScopeGuard>

#include <algorithm>
#include <span>
#include <vector>

namespace {

const QString kImportSavepoint = QStringLiteral("quillet_import");
const QString kRowsSavepoint = QStringLiteral("quillet_rows");
// Bound values one statement carries at most. SQLite allows 32,766 and PostgreSQL 65,535, but
// psqlODBC loses its connection on a statement of somewhat more than 7,200 parameters.
constexpr int kMaxParameters = 6000;
// Skipped lines named in the message text; the details hold all of them.
constexpr int kSkippedLinesShown = 20;
// Said after whatever stopped an import: the user must not have to guess what is left of it.
const QString kNothingImported = QStringLiteral("1行もインポートされていません。テーブルは変更されていません。");

QString LineText(qint64 line)
{
    return VgFormat(QStringLiteral("%d行目: "), {line});
}

// The transaction of one import: its own, or a savepoint inside the user's open transaction,
// which the import leaves open. Rolled back unless committed.
class TImportTransaction {
public:
    explicit TImportTransaction(TAdoConnection& connection) : m_connection(connection)
    {
        m_own = !connection.InTransaction();
        if (m_own)
            connection.BeginTrans();
        else
            connection.Execute(QStringLiteral("SAVEPOINT ") + kImportSavepoint);
        m_open = true;
    }
    ~TImportTransaction()
    {
        if (!m_open)
            return;
        try {
            Rollback();
        } catch (...) {
            // The error that ended the import is the one the user sees; a connection that is
            // gone has rolled back by itself.
        }
    }
    void Commit()
    {
        m_open = false;
        if (m_own)
            m_connection.CommitTrans();
        else
            m_connection.Execute(QStringLiteral("RELEASE SAVEPOINT ") + kImportSavepoint);
    }
    void Rollback()
    {
        m_open = false;
        if (m_own) {
            m_connection.RollbackTrans();
        } else {
            m_connection.Execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kImportSavepoint);
            m_connection.Execute(QStringLiteral("RELEASE SAVEPOINT ") + kImportSavepoint);
        }
    }

private:
    TAdoConnection& m_connection;
    bool m_own = false;
    bool m_open = false;
};

// Writes rows as multi-row INSERTs of one column list at a time. A statement that fails is
// undone to its savepoint and its rows are tried one by one, so that the failing line is
// named, or skipped when asked.
class TImportWriter {
public:
    // valueMarkers: each field's "?", as the server must read its value.
    TImportWriter(TAdoConnection& connection, const QString& tableName, QStringList columnNames,
                  QStringList valueMarkers, QString insertPrefix, bool holdSavepoints, bool ignoreErrors,
                  TCsvImportOutcome& outcome)
        : m_connection(connection), m_tableName(tableName), m_columnNames(std::move(columnNames)),
          m_valueMarkers(std::move(valueMarkers)), m_insertPrefix(std::move(insertPrefix)),
          m_holdSavepoints(holdSavepoints), m_ignoreErrors(ignoreErrors), m_outcome(outcome)
    {
        m_command.SetConnection(&connection);
        m_command.SetCommandTimeout(0);
        // Statements of one column list and size repeat: the server parses them once.
        m_command.SetPrepared(true);
    }

    // Written values go back to the feed that made them, to be ended on its thread.
    void SetFeed(TCsvRecordFeed* feed) { m_feed = feed; }

    // One record: the fields it gives (in field order) and their values, which it takes.
    void Add(qint64 line, std::span<const int> fields, std::span<QVariant> values)
    {
        const bool sameFields = std::equal(fields.begin(), fields.end(), m_fields.begin(), m_fields.end());
        if (!m_lines.empty() && (!sameFields || int(m_lines.size()) >= m_batchLimit))
            Flush();
        if (m_lines.empty()) {
            if (!sameFields)
                m_fields.assign(fields.begin(), fields.end());
            m_batchLimit = qBound(1, kMaxParameters / qMax<int>(1, int(fields.size())),
                                  TCsvTableImport::kRowsPerStatement);
        }
        m_lines.push_back(line);
        for (QVariant& value : values)
            m_values.emplaceBack(std::move(value));
    }

    void Skip(qint64 line, const QString& error)
    {
        if (!m_ignoreErrors)
            throw EVgError(LineText(line) + error);
        m_skipped.push_back({line, LineText(line) + error});
    }

    // The skipped lines in the file's order (a record that fails on the server is found only
    // when its statement runs, after later records that failed to convert).
    void ReportSkipped()
    {
        std::stable_sort(m_skipped.begin(), m_skipped.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& skipped : m_skipped)
            m_outcome.Skipped << skipped.second;
    }

    void Flush()
    {
        if (m_lines.empty())
            return;
        Savepoint();
        try {
            Execute(int(m_lines.size()), m_values);
            Release();
            m_outcome.Added += qint64(m_lines.size());
        } catch (const EVgError&) {
            RollbackToSavepoint();
            Release();
            const qsizetype width = qsizetype(m_fields.size());
            for (size_t i = 0; i < m_lines.size(); ++i)
                InsertAlone(m_lines[i], m_values.mid(qsizetype(i) * width, width));
        }
        m_lines.clear();
        if (m_feed)
            m_feed->GiveBack(m_values);
        else
            m_values.clear();
    }

private:
    void InsertAlone(qint64 line, const QVariantList& values)
    {
        Savepoint();
        try {
            Execute(1, values);
            Release();
            ++m_outcome.Added;
        } catch (const EVgError& error) {
            RollbackToSavepoint();
            Release();
            Skip(line, error.message());
        }
    }

    // Runs the rows of the current column list, their values in one list.
    void Execute(int rows, const QVariantList& values)
    {
        if (m_fields.empty()) {
            // Every field left alone: one row of defaults each.
            for (int i = 0; i < rows; ++i)
                Run(InsertText(rows), {});
            return;
        }
        Run(InsertText(rows), values);
    }

    // The statement for a number of rows of the current column list. Batches repeat one size,
    // so the text is made once per column list and size, not once per statement.
    const QString& InsertText(int rows)
    {
        if (m_textFields == m_fields && m_textRows == rows && !m_text.isEmpty())
            return m_text;
        m_textFields = m_fields;
        m_textRows = rows;
        if (m_fields.empty()) {
            m_text = QStringLiteral("INSERT INTO ") + m_tableName + QStringLiteral(" DEFAULT VALUES");
            return m_text;
        }
        m_text = m_insertPrefix + QStringLiteral("INSERT INTO ") + m_tableName;
        QStringList columns;
        QStringList markers;
        for (int field : m_fields) {
            columns << m_columnNames[field];
            markers << m_valueMarkers[field];
        }
        const QString tuple = u'(' + markers.join(u',') + u')';
        m_text += QStringLiteral(" (") + columns.join(u',') + QStringLiteral(") VALUES ");
        m_text.reserve(m_text.size() + (tuple.size() + 1) * rows);
        for (int i = 0; i < rows; ++i) {
            if (i > 0)
                m_text += u',';
            m_text += tuple;
        }
        return m_text;
    }

    void Run(const QString& sql, const QVariantList& parameters)
    {
        m_command.SetCommandText(sql);
        m_command.SetParameters(parameters);
        // The values are let go even when the statement fails: the feed's thread ends them.
        const auto release = qScopeGuard([this] { m_command.SetParameters({}); });
        m_command.Execute();
    }

    // Each statement of rows runs after a savepoint of its own, so that a failing one is undone
    // alone. With holdSavepoints (PostgreSQL, which takes several statements at once) the
    // previous savepoint is released in the same round trip that sets the next one, and the
    // last one with the transaction or the import's own savepoint: round trips through psqlODBC
    // are dear (a million rows: 0.7 s of 5 saved so).
    void Savepoint()
    {
        if (m_savepointHeld) {
            m_connection.Execute(QStringLiteral("RELEASE SAVEPOINT ") + kRowsSavepoint + QStringLiteral("; SAVEPOINT ")
                                 + kRowsSavepoint);
            return;
        }
        m_connection.Execute(QStringLiteral("SAVEPOINT ") + kRowsSavepoint);
        m_savepointHeld = m_holdSavepoints;
    }
    void Release()
    {
        if (!m_holdSavepoints)
            m_connection.Execute(QStringLiteral("RELEASE SAVEPOINT ") + kRowsSavepoint);
    }
    void RollbackToSavepoint()
    {
        try {
            m_connection.Execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kRowsSavepoint);
        } catch (const EVgError& error) {
            // Some drivers undo the whole transaction on an error (psqlODBC with
            // Protocol=7.4-1): the rows before are gone, so the import cannot go on.
            throw EVgError(QStringLiteral("ドライバーがトランザクション全体を取り消したため、インポートを続けられません。\n")
                           + error.message());
        }
    }

    TAdoConnection& m_connection;
    QString m_tableName;
    QStringList m_columnNames;
    QStringList m_valueMarkers;
    QString m_insertPrefix; // put before the INSERT of rows
    bool m_holdSavepoints;
    bool m_savepointHeld = false; // the last statement's savepoint is not released yet
    bool m_ignoreErrors;
    TCsvImportOutcome& m_outcome;
    TCsvRecordFeed* m_feed = nullptr;
    TAdoCommand m_command;
    // The batch: rows of one column list, their lines and their values one row after another.
    std::vector<int> m_fields;
    std::vector<qint64> m_lines;
    QVariantList m_values;
    int m_batchLimit = 1;
    std::vector<int> m_textFields; // what m_text was made for
    int m_textRows = 0;
    QString m_text;
    std::vector<std::pair<qint64, QString>> m_skipped;
};

// The records the import reads: after the header, when the first line holds the names.
qint64 CountRecords(const QString& fileName, bool firstLineAsSchema, QStringList& columnNames,
                    TExportProgress* progress, bool& cancelled)
{
    columnNames = CsvColumnNames(fileName, firstLineAsSchema);
    TCsvReader reader(fileName);
    qint64 records = 0;
    cancelled = false;
    if (firstLineAsSchema)
        reader.NextHeader(false);
    while (reader.Next(false)) {
        ++records;
        if (progress && (records & 0x3FF) == 0 && progress->BeforeRow(0)) {
            cancelled = true;
            return 0;
        }
    }
    return records;
}

} // namespace

TCsvTableImport::TCsvTableImport(TAdoConnection& connection, const QString& dbmsName)
    : m_connection(connection), m_dbmsName(dbmsName)
{
}

TCsvImportOutcome TCsvTableImport::Run(const TCsvImportRequest& request, TExportProgress* progress)
{
    try {
        return Import(request, progress);
    } catch (const EVgError& error) {
        throw EVgError(error.message() + QStringLiteral("\n\n") + kNothingImported);
    }
}

TCsvImportOutcome TCsvTableImport::Import(const TCsvImportRequest& request, TExportProgress* progress)
{
    TCsvImportOutcome outcome;
    const QString name = QuoteCatalogObjectName(request.Schema, request.Table, m_dbmsName);

    // The whole file first: a file that cannot be read changes nothing.
    QStringList csvColumns;
    const qint64 total = CountRecords(request.FileName, request.FirstLineAsSchema, csvColumns, progress,
                                      outcome.Cancelled);
    if (outcome.Cancelled)
        return outcome;
    if (progress)
        progress->SetTotalRows(total);

    TImportTransaction transaction(m_connection);
    if (request.DeleteRows)
        m_connection.Execute(QStringLiteral("DELETE FROM ") + name);

    std::vector<TAdoFieldDef> fields;
    {
        TAdoDataSet probe;
        probe.SetConnection(&m_connection);
        probe.SetCommandText(QStringLiteral("SELECT * FROM ") + name + QStringLiteral(" WHERE 0=1"));
        probe.Open();
        fields = probe.FieldDefs();
        probe.Close();
    }
    QStringList fieldNames;
    QStringList columnNames;
    QStringList valueMarkers;
    for (const TAdoFieldDef& def : fields) {
        fieldNames << def.Name;
        columnNames << QuoteCatalogName(def.Name, m_dbmsName);
        valueMarkers << AdoMoneySql::ValueSql(def, QStringLiteral("?"));
    }
    const std::vector<TCsvFieldSource> sources = CsvFieldSources(fieldNames, request.Mapping, csvColumns);
    const bool sqlite = m_dbmsName.contains(QLatin1String("SQLite"), Qt::CaseInsensitive);
    // SQLite keeps Booleans as numbers; the other servers take 'true' and 'false'.
    const bool booleansAsText = !sqlite;
    // SQLite's ODBC driver compiles a statement again at every execute, which for a statement of
    // thousands of markers costs about as much as inserting its rows, but keeps the compiled
    // statement of one that begins as a query does. A common table expression that nothing uses
    // makes the INSERT begin so; SQLite itself ignores it.
    const QString insertPrefix = sqlite ? QStringLiteral("WITH quillet_import_rows(n) AS (SELECT NULL) ") : QString();
    const bool postgres = m_dbmsName.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive);
    // psqlODBC makes text of every bound number itself, with a locale look-up and a printf each,
    // on the thread that writes; made here, on the feed's thread, the same text costs the writer
    // nothing. The server reads it as the column's own type: integers exactly, reals in the
    // shortest form that reads back to the same double.
    const bool numbersAsText = postgres;

    TImportWriter writer(m_connection, name, columnNames, valueMarkers, insertPrefix, postgres, request.IgnoreErrors,
                         outcome);
    // Runs on the feed's thread: it only reads the sources and field definitions, which stay
    // as they are while the feed lives.
    const auto typeRecord = [&](const QStringList& record, std::vector<int>& given, QVariantList& values) {
        for (size_t f = 0; f < sources.size(); ++f) {
            const std::optional<QString> text = CsvFieldText(sources[f], record);
            if (!text)
                continue;
            QVariant value = CsvFieldValue(fields[f], *text, sqlite);
            if (booleansAsText && value.typeId() == QMetaType::Bool)
                value = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
            else if (numbersAsText && value.typeId() == QMetaType::LongLong)
                value = AdoParameterText(value);
            else if (numbersAsText && value.typeId() == QMetaType::Double)
                value = ExactDoubleText(value.toDouble()); // keeps negative zero's sign, which Qt's text drops
            given.push_back(int(f));
            values.emplaceBack(std::move(value));
        }
    };
    TCsvRecordFeed feed(request.FileName, request.FirstLineAsSchema, typeRecord);
    writer.SetFeed(&feed);
    qint64 count = 0;
    TCsvTypedBatch batch;
    while (!outcome.Cancelled && feed.Next(batch)) {
        for (qsizetype r = 0; r < batch.Count(); ++r) {
            if (progress && progress->BeforeRow(count)) {
                outcome.Cancelled = true;
                break;
            }
            ++count;
            const qint64 line = batch.Lines[size_t(r)];
            if (const std::optional<QString>& error = batch.Errors[size_t(r)]) {
                writer.Skip(line, *error);
                continue;
            }
            const qsizetype start = batch.Start(r);
            const size_t size = size_t(batch.Ends[size_t(r)] - start);
            writer.Add(line, std::span<const int>(batch.Fields.data() + start, size),
                       std::span<QVariant>(batch.Values.data() + start, size));
        }
    }
    if (!outcome.Cancelled) {
        writer.Flush();
        if (progress && progress->BeforeRow(count))
            outcome.Cancelled = true;
    }
    if (progress)
        progress->Finish(count);
    if (outcome.Cancelled) {
        transaction.Rollback();
        outcome.Added = 0;
        outcome.Skipped.clear();
        return outcome;
    }
    transaction.Commit();
    writer.ReportSkipped();
    return outcome;
}

void ReportImportOutcome(const TCsvImportOutcome& outcome)
{
    if (outcome.Cancelled) {
        ShowInfoMessage(QStringLiteral("インポートを中止しました。テーブルは変更されていません。"));
        return;
    }
    if (outcome.Skipped.isEmpty()) {
        ShowInfoMessage(QStringLiteral("インポートが完了しました。"));
        return;
    }
    QString text = VgFormat(QStringLiteral("%.0n行を追加しました。エラーのため%.0n行をスキップしました。"),
                            {double(outcome.Added), double(outcome.Skipped.size())});
    text += u'\n' + outcome.Skipped.mid(0, kSkippedLinesShown).join(u'\n');
    if (outcome.Skipped.size() > kSkippedLinesShown)
        text += QStringLiteral("\n...");
    ShowInfoMessageWithDetails(text, outcome.Skipped.join(u'\n'));
}
