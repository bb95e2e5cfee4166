#include "documents/CsvTableImport.h"

#include "Common/VgError.h"
#include "Common/VgFormat.h"
#include "core/CatalogNames.h"
#include "core/Prompter.h"
#include "documents/ExportProgress.h"
#include "platform/ado/AdoCommand.h"
#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoDataSet.h"
#include "platform/ado/AdoError.h"
#include "platform/ado/AdoRowWriter.h"
#include "platform/csv/CsvReader.h"

#include <algorithm>
#include <vector>

namespace {

const QString kImportSavepoint = QStringLiteral("quillet_import");
const QString kRowsSavepoint = QStringLiteral("quillet_rows");
// Bound values one statement carries at most (SQLite allows 32,766, PostgreSQL 65,535).
constexpr int kMaxParameters = 30000;
// Skipped lines named in the message text; the details hold all of them.
constexpr int kSkippedLinesShown = 20;

QString LineText(qint64 line)
{
    return VgFormat(QStringLiteral("%d行目: "), {line});
}

// One record ready to be inserted: the fields it gives (in field order) and their values.
struct TImportRow {
    qint64 Line = 0;
    std::vector<int> Fields;
    QVariantList Values;
};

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
    TImportWriter(TAdoConnection& connection, const QString& tableName, QStringList columnNames, bool ignoreErrors,
                  TCsvImportOutcome& outcome)
        : m_connection(connection), m_tableName(tableName), m_columnNames(std::move(columnNames)),
          m_ignoreErrors(ignoreErrors), m_outcome(outcome)
    {
        m_command.SetConnection(&connection);
        m_command.SetCommandTimeout(0);
        // Statements of one column list and size repeat: the server parses them once.
        m_command.SetPrepared(true);
    }

    void Add(TImportRow row)
    {
        if (!m_batch.empty() && (row.Fields != m_batch.front().Fields || int(m_batch.size()) >= m_batchLimit))
            Flush();
        if (m_batch.empty())
            m_batchLimit = qBound(1, kMaxParameters / qMax<int>(1, int(row.Fields.size())),
                                  TCsvTableImport::kRowsPerStatement);
        m_batch.push_back(std::move(row));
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
        if (m_batch.empty())
            return;
        Savepoint();
        try {
            Execute(m_batch);
            Release();
            m_outcome.Added += qint64(m_batch.size());
        } catch (const EVgError&) {
            RollbackToSavepoint();
            Release();
            for (const TImportRow& row : m_batch)
                InsertAlone(row);
        }
        m_batch.clear();
    }

private:
    void InsertAlone(const TImportRow& row)
    {
        Savepoint();
        try {
            Execute({row});
            Release();
            ++m_outcome.Added;
        } catch (const EVgError& error) {
            RollbackToSavepoint();
            Release();
            Skip(row.Line, error.message());
        }
    }

    void Execute(const std::vector<TImportRow>& rows)
    {
        const TImportRow& first = rows.front();
        QString sql = QStringLiteral("INSERT INTO ") + m_tableName;
        QVariantList parameters;
        if (first.Fields.empty()) {
            // Every field left alone: one row of defaults each.
            sql += QStringLiteral(" DEFAULT VALUES");
            for (size_t i = 0; i < rows.size(); ++i)
                Run(sql, {});
            return;
        }
        QStringList columns;
        QStringList markers;
        for (int field : first.Fields) {
            columns << m_columnNames[field];
            markers << QStringLiteral("?");
        }
        const QString tuple = u'(' + markers.join(u',') + u')';
        sql += QStringLiteral(" (") + columns.join(u',') + QStringLiteral(") VALUES ");
        QString values;
        values.reserve(tuple.size() * qsizetype(rows.size()) + qsizetype(rows.size()));
        for (const TImportRow& row : rows) {
            if (!values.isEmpty())
                values += u',';
            values += tuple;
            parameters += row.Values;
        }
        Run(sql + values, parameters);
    }

    void Run(const QString& sql, const QVariantList& parameters)
    {
        m_command.SetCommandText(sql);
        m_command.SetParameters(parameters);
        m_command.Execute();
    }

    void Savepoint() { m_connection.Execute(QStringLiteral("SAVEPOINT ") + kRowsSavepoint); }
    void Release() { m_connection.Execute(QStringLiteral("RELEASE SAVEPOINT ") + kRowsSavepoint); }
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
    bool m_ignoreErrors;
    TCsvImportOutcome& m_outcome;
    TAdoCommand m_command;
    std::vector<TImportRow> m_batch;
    int m_batchLimit = 1;
    std::vector<std::pair<qint64, QString>> m_skipped;
};

// The records the import reads: after the header, when the first line holds the names.
qint64 CountRecords(const QString& fileName, bool firstLineAsSchema, QStringList& columnNames,
                    TExportProgress* progress, bool& cancelled)
{
    TCsvReader reader(fileName);
    qint64 records = 0;
    cancelled = false;
    while (reader.Next(records == 0)) {
        if (records == 0)
            columnNames = CsvColumnNamesOf(reader.Fields(), firstLineAsSchema);
        ++records;
        if (progress && (records & 0x3FF) == 0 && progress->BeforeRow(0)) {
            cancelled = true;
            return 0;
        }
    }
    return firstLineAsSchema && records > 0 ? records - 1 : records;
}

} // namespace

TCsvTableImport::TCsvTableImport(TAdoConnection& connection, const QString& dbmsName)
    : m_connection(connection), m_dbmsName(dbmsName)
{
}

TCsvImportOutcome TCsvTableImport::Run(const TCsvImportRequest& request, TExportProgress* progress)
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
    for (const TAdoFieldDef& def : fields) {
        fieldNames << def.Name;
        columnNames << QuoteCatalogName(def.Name, m_dbmsName);
    }
    const std::vector<TCsvFieldSource> sources = CsvFieldSources(fieldNames, request.Mapping, csvColumns);
    // SQLite keeps Booleans as numbers; the other servers take 'true' and 'false'.
    const bool booleansAsText = !m_dbmsName.contains(QLatin1String("SQLite"), Qt::CaseInsensitive);

    TImportWriter writer(m_connection, name, columnNames, request.IgnoreErrors, outcome);
    TCsvReader reader(request.FileName);
    if (request.FirstLineAsSchema)
        reader.Next();
    qint64 count = 0;
    while (reader.Next()) {
        if (progress && progress->BeforeRow(count)) {
            outcome.Cancelled = true;
            break;
        }
        ++count;
        TImportRow row;
        row.Line = reader.Line();
        try {
            for (size_t f = 0; f < sources.size(); ++f) {
                const std::optional<QString> text = CsvFieldText(sources[f], reader.Fields());
                if (!text)
                    continue;
                QVariant value = text->isNull() ? QVariant() : TAdoRowWriter::TypedFieldValue(fields[f], *text);
                if (booleansAsText && value.typeId() == QMetaType::Bool)
                    value = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
                row.Fields.push_back(int(f));
                row.Values << value;
            }
        } catch (const EVgError& error) {
            writer.Skip(row.Line, error.message());
            continue;
        }
        writer.Add(std::move(row));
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
