// The native SQLite engine: a database file opened directly (never created), values returned by
// their storage class.
#include "Common/RegularFile.h"
#include "platform/ado/AdoCancelFlag.h"
#include "platform/ado/AdoConnectionString.h"
#include "platform/ado/AdoDriver.h"
#include "platform/ado/AdoError.h"
#include "platform/ado/AdoRowStore.h"
#include "platform/ado/AdoSqliteCancelWatch.h"
#include "platform/ado/AdoTypeTable.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>

namespace {

// Maps a result code to an SQLSTATE by its low byte, the primary code, since extended result codes
// are turned on for every connection opened here. For example, a unique-constraint failure arrives
// as an extended code whose low byte is SQLITE_CONSTRAINT, so it maps to "23000"; any code not
// listed maps to "HY000".
QString SqlStateOf(int code)
{
    switch (code & 0xFF) {
    case SQLITE_INTERRUPT:
        return QStringLiteral("HY008");
    case SQLITE_CONSTRAINT:
        return QStringLiteral("23000");
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
        return QStringLiteral("08001");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("HYT00");
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("42000");
    case SQLITE_ERROR:
        return QStringLiteral("42000");
    default:
        return QStringLiteral("HY000");
    }
}

// With a connection, the description is that connection's latest message; without one, only
// SQLite's generic text for the code is available.
[[noreturn]] void ThrowSqlite(sqlite3* db, int code)
{
    TAdoErrorInfo info;
    info.Source = QStringLiteral("SQLite");
    info.NativeError = code;
    info.SqlState = SqlStateOf(code);
    info.Description = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    throw EAdoError(info);
}

// Used by Columns only when the declared type tells nothing; a NULL value (or any other class)
// gives Unknown.
TAdoFieldType TypeOfStorageClass(int storageClass)
{
    switch (storageClass) {
    case SQLITE_INTEGER:
        return TAdoFieldType::Largeint;
    case SQLITE_FLOAT:
        return TAdoFieldType::Float;
    case SQLITE_TEXT:
        return TAdoFieldType::WideString;
    case SQLITE_BLOB:
        return TAdoFieldType::Blob;
    default:
        return TAdoFieldType::Unknown;
    }
}

bool OnlyBlanksAndComments(const char* tail)
{
    const char* p = tail;
    while (*p) {
        if (isspace(static_cast<unsigned char>(*p)) || *p == ';') {
            ++p;
        } else if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n')
                ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char* end = strstr(p + 2, "*/");
            if (!end)
                return true;
            p = end + 2;
        } else {
            return false;
        }
    }
    return true;
}

// Holds at most one prepared SQLite statement at a time. m_pendingRow marks a row already stepped
// to but not yet copied out by Fetch; m_done marks that the statement reached its end.
class TSqliteStatement : public TAdoDriverStatement {
public:
    explicit TSqliteStatement(sqlite3* db) : m_db(db) {}
    ~TSqliteStatement() override { Close(); }

    bool Execute(const QString& sql, const QVariantList& parameters) override
    {
        // Made before anything else, so the cancel flag covers every statement of the text; the
        // watch is removed on return and on any throw.
        const TAdoSqliteCancelWatch watch(m_db, m_cancelled);
        Close();
        const QByteArray text = sql.toUtf8();
        const char* rest = text.constData();
        // Every statement of the text runs; the last one's rowset (if any) is the result.
        for (;;) {
            sqlite3_stmt* statement = nullptr;
            const char* tail = nullptr;
            // tail is left pointing just past the statement just prepared, where the next loop
            // begins.
            const int rc = sqlite3_prepare_v2(m_db, rest, -1, &statement, &tail);
            if (rc != SQLITE_OK)
                ThrowSqlite(m_db, rc);
            // Reached when the remaining text holds no statement at all; for text that is entirely
            // blank, m_statement is already null after the Close above, so the result is false.
            if (!statement) { // nothing but blanks or comments left
                return m_statement && sqlite3_column_count(m_statement) > 0;
            }
            // A statement that is not the last is stepped only as far as its first row, then
            // finalised by the Close of the next turn, so its other rows are never read.
            const bool last = OnlyBlanksAndComments(tail);
            Close();
            m_statement = statement;
            Bind(parameters);
            // On a failed step, the statement is finalised before the throw, so a later Fetch or
            // Columns finds nothing left over from the failure.
            if (const int error = StepToFirstRow(); error != SQLITE_OK) {
                Close();
                ThrowSqlite(m_db, error);
            }
            if (last)
                return sqlite3_column_count(m_statement) > 0;
            rest = tail;
        }
    }

    // Only the first statement of the text is prepared; anything after it is ignored. When
    // preparing fails, SQLite leaves m_statement null.
    void Prepare(const QString& sql) override
    {
        Close();
        const QByteArray text = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(m_db, text.constData(), -1, &m_statement, nullptr);
        if (rc != SQLITE_OK)
            ThrowSqlite(m_db, rc);
    }

    void PrepareToRun(const QString& sql) override
    {
        Prepare(sql);
    }

    // Runs the kept statement again with new values; without a prepared statement there is nothing
    // to run and the result is false.
    bool ExecutePrepared(const QVariantList& parameters) override
    {
        const TAdoSqliteCancelWatch watch(m_db, m_cancelled);
        if (!m_statement)
            return false;
        // A statement that has stepped must be reset before it can run again from its start.
        sqlite3_reset(m_statement);
        // Values not given this time are NULL, not the previous run's; when every marker gets
        // a value anyway, clearing first is work done twice.
        if (parameters.size() < sqlite3_bind_parameter_count(m_statement))
            sqlite3_clear_bindings(m_statement);
        // Cleared before the step, so Fetch does not take the previous run's row or end for this
        // run's.
        m_pendingRow = false;
        m_done = false;
        Bind(parameters);
        const int error = StepToFirstRow();
        if (error != SQLITE_OK) {
            // Reset after the failure so the same statement can be run again on the next call.
            sqlite3_reset(m_statement);
            ThrowSqlite(m_db, error);
        }
        if (m_done)
            sqlite3_reset(m_statement); // finished: holds nothing until its next run
        return sqlite3_column_count(m_statement) > 0;
    }

    // Updated only when the first step ends the statement, so a statement that returns rows leaves
    // the count of the last one that did not.
    qint64 RowsAffected() override { return m_changes; }

    // The declared type comes first; an expression column has none. For "SELECT 1+1", the type is
    // Unknown from the declaration, then Largeint from the pending row's INTEGER value. When no
    // row is pending (an empty result), it stays Unknown.
    std::vector<TAdoFieldDef> Columns() override
    {
        std::vector<TAdoFieldDef> defs;
        if (!m_statement)
            return defs;
        const int count = sqlite3_column_count(m_statement);
        for (int i = 0; i < count; ++i) {
            const char* declared = sqlite3_column_decltype(m_statement, i);
            TAdoFieldDef def = AdoFieldDefFromDeclaredType(QString::fromUtf8(sqlite3_column_name(m_statement, i)),
                                                   QString::fromUtf8(declared ? declared : ""));
            if (def.DataType == TAdoFieldType::Unknown && m_pendingRow)
                def.DataType = TypeOfStorageClass(sqlite3_column_type(m_statement, i));
            defs.push_back(def);
        }
        return defs;
    }

    // Copies up to maxRows rows into the store, taking the row StepToFirstRow left pending before
    // stepping any further. The store's column count, not the statement's, sets how many cells are
    // written. Once the end is reached, every later call returns 0.
    int Fetch(TAdoRowStore& store, int maxRows) override
    {
        const TAdoSqliteCancelWatch watch(m_db, m_cancelled);
        int fetched = 0;
        const int columns = store.ColumnCount();
        while (fetched < maxRows && !m_done && m_statement) {
            if (!m_pendingRow) {
                const int step = sqlite3_step(m_statement);
                if (step == SQLITE_DONE) {
                    m_done = true;
                    break;
                }
                if (step != SQLITE_ROW) {
                    const int code = sqlite3_extended_errcode(m_db);
                    ThrowSqlite(m_db, code == SQLITE_OK ? step : code);
                }
            }
            // The pending row is used up here, so the next turn steps to a new one.
            m_pendingRow = false;
            store.BeginRow();
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(m_statement, c)) {
                case SQLITE_INTEGER:
                    store.SetInt(c, sqlite3_column_int64(m_statement, c));
                    break;
                case SQLITE_FLOAT:
                    store.SetReal(c, sqlite3_column_double(m_statement, c));
                    break;
                case SQLITE_TEXT: {
                    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, c));
                    store.SetBytes(c, TAdoCellKind::Text, text, size_t(sqlite3_column_bytes(m_statement, c)));
                    break;
                }
                case SQLITE_BLOB: {
                    const char* data = static_cast<const char*>(sqlite3_column_blob(m_statement, c));
                    store.SetBytes(c, TAdoCellKind::Blob, data, size_t(sqlite3_column_bytes(m_statement, c)));
                    break;
                }
                default:
                    store.SetNull(c);
                    break;
                }
            }
            store.EndRow();
            ++fetched;
        }
        return fetched;
    }

    // sqlite3_interrupt alone is lost when it comes before the statement's first step (SQLite
    // ignores it while nothing runs): the flag stops the step through the progress handler.
    void Cancel() override
    {
        // The flag is raised before the interrupt, so a step that begins after the interrupt has
        // been lost still sees the flag.
        m_cancelled.Raise();
        sqlite3_interrupt(m_db);
    }

    // Must be lowered before the next run, or that run stops at the handler's first look.
    void ForgetCancel() override { m_cancelled.Lower(); }

    // Also clears the row state; m_changes is kept for RowsAffected.
    void Close() override
    {
        if (m_statement)
            sqlite3_finalize(m_statement);
        m_statement = nullptr;
        m_pendingRow = false;
        m_done = false;
    }

private:
    // Runs the bound statement up to its first row (kept pending for Fetch) or to its end (its
    // changes counted); SQLITE_OK, or the database's error code when the step failed.
    int StepToFirstRow()
    {
        // Called just after binding, for both a fresh statement and a prepared one run again.
        const int step = sqlite3_step(m_statement);
        if (step == SQLITE_ROW) {
            m_pendingRow = true;
            return SQLITE_OK;
        }
        if (step == SQLITE_DONE) {
            m_changes = sqlite3_changes64(m_db);
            m_done = true;
            return SQLITE_OK;
        }
        // The extended code gives a finer error; when the connection reports none, the step's own
        // code is returned.
        const int code = sqlite3_extended_errcode(m_db);
        return code == SQLITE_OK ? step : code;
    }

    // Parameter i goes to marker i + 1, since SQLite numbers markers from 1. A parameter with no
    // marker makes the bind call fail, and that failure is thrown.
    void Bind(const QVariantList& parameters)
    {
        // The statement was just prepared, or reset with every value about to be bound again:
        // none of the kept texts is referred to any more.
        m_boundText.clear();
        // At most one text per parameter is kept, so the vector never grows past this during
        // binding.
        m_boundText.reserve(size_t(parameters.size()));
        for (int i = 0; i < parameters.size(); ++i) {
            const QVariant& value = parameters[i];
            const int index = i + 1;
            int rc;
            // A null variant binds NULL whatever its type.
            if (value.isNull()) {
                rc = sqlite3_bind_null(m_statement, index);
            } else {
                switch (value.typeId()) {
                // Every integral type, Bool included, is bound as a 64-bit integer, so true is
                // stored as 1.
                case QMetaType::Bool:
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                    rc = sqlite3_bind_int64(m_statement, index, value.toLongLong());
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    rc = sqlite3_bind_double(m_statement, index, value.toDouble());
                    break;
                case QMetaType::QByteArray: {
                    const QByteArray bytes = value.toByteArray();
                    // The bytes belong to a local copy, so SQLite is told to take its own copy
                    // (SQLITE_TRANSIENT).
                    rc = sqlite3_bind_blob64(m_statement, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                             SQLITE_TRANSIENT);
                    break;
                }
                case QMetaType::QString:
                    rc = BindText(index, *static_cast<const QString*>(value.constData()));
                    break;
                case QMetaType::QDateTime: {
                    char text[24];
                    // The date-time is written into the 24-char buffer; when nothing is written (a
                    // length of 0), the general parameter text is bound instead.
                    if (const int length = AdoDateTimeParameterChars(value.toDateTime(), text))
                        rc = sqlite3_bind_text64(m_statement, index, text, sqlite3_uint64(length), SQLITE_TRANSIENT,
                                                 SQLITE_UTF8);
                    else
                        rc = BindText(index, AdoParameterText(value));
                    break;
                }
                default:
                    // Dates and date-times are ISO 8601 text, as the system's own databases keep them.
                    rc = BindText(index, AdoParameterText(value));
                    break;
                }
            }
            // Values bound before the failing one stay bound until the next reset or clear.
            if (rc != SQLITE_OK)
                ThrowSqlite(m_db, rc);
        }
    }

    // The UTF-8 text is kept until the next binding instead of copied once more by SQLite.
    int BindText(int index, const QString& text)
    {
        // The pointer handed to SQLite stays valid as long as this entry is kept, which is until
        // the next Bind clears the vector.
        m_boundText.push_back(text.toUtf8());
        const QByteArray& utf8 = m_boundText.back();
        return sqlite3_bind_text64(m_statement, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_STATIC,
                                   SQLITE_UTF8);
    }

    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
    std::vector<QByteArray> m_boundText; // the texts the statement's values point into
    bool m_pendingRow = false;
    // Raised from the cancelling thread and read by the progress handler on the running thread.
    TAdoCancelFlag m_cancelled;
    bool m_done = false;
    qint64 m_changes = 0;
};

// Owns the database handle; statements keep only the raw pointer. sqlite3_close_v2 defers the
// actual close while statements remain unfinalised.
class TSqliteConnection : public TAdoDriverConnection {
public:
    TSqliteConnection(sqlite3* db, QString path) : m_db(db), m_path(std::move(path)) {}
    ~TSqliteConnection() override { Close(); }

    void Close() override
    {
        if (m_db)
            sqlite3_close_v2(m_db);
        m_db = nullptr;
    }

    std::unique_ptr<TAdoDriverStatement> CreateStatement() override
    {
        return std::make_unique<TSqliteStatement>(m_db);
    }

    QString Property(const QString& name) override
    {
        // Property names are matched without regard to case; a name not listed returns an empty
        // string.
        auto is = [&](const char* key) { return name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0; };
        if (is("DBMS Name"))
            return QStringLiteral("SQLite");
        if (is("DBMS Version"))
            return QString::fromLatin1(sqlite3_libversion());
        if (is("Data Source"))
            return m_path;
        if (is("Driver Name"))
            return QStringLiteral("SQLite");
        return QString();
    }

    QString DefaultDatabase() override { return QString(); }

    void BeginTransaction() override { Exec("BEGIN"); }
    void Commit() override { Exec("COMMIT"); }
    void Rollback() override { Exec("ROLLBACK"); }
    // As typed: SQLite reads its own forms (BEGIN IMMEDIATE, END TRANSACTION) and refuses others.
    void RunTransactionStatement(const TSqlTransactionStatement& statement) override
    {
        Exec(statement.Text.toUtf8().constData());
    }
    // In SQLite, a SAVEPOINT outside a transaction starts one.
    bool SavepointBeginsTransaction() const override { return true; }
    QString SourceName() const override { return QStringLiteral("SQLite"); }

private:
    // Runs the text through sqlite3_exec without the cancel watch; any failure is thrown with the
    // connection's message.
    void Exec(const char* sql)
    {
        const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            ThrowSqlite(m_db, rc);
    }

    sqlite3* m_db;
    QString m_path;
};

} // namespace

// Opens an existing file only: SQLITE_OPEN_CREATE is never passed, so a missing file fails rather
// than being made. It then turns on extended codes, sets the busy wait, and checks that the file
// reads as a database before handing the handle to a connection.
std::unique_ptr<TAdoDriverConnection> OpenSqliteConnection(const TAdoConnectRequest& request)
{
    const TAdoConnectionString cs(request.ConnectionString);
    // The path is used exactly as given, with no trimming or expansion.
    const QString path = cs.Value(QStringLiteral("Data Source"));
    // Looked at before anything opens it: a FIFO would block, and a folder is no missing file.
    if (const QString reason = NotRegularFileReason(path); !reason.isEmpty()) {
        TAdoErrorInfo info;
        info.Source = QStringLiteral("SQLite");
        info.SqlState = QStringLiteral("08001");
        info.NativeError = SQLITE_CANTOPEN;
        info.Description = QFileInfo::exists(path)
                               ? QStringLiteral("データベースファイル %1 を開けません。%2").arg(path, reason)
                               : QStringLiteral("データベースファイル %1 が見つかりません。").arg(path);
        throw EAdoError(info);
    }
    sqlite3* db = nullptr;
    // One thread at a time uses a connection (the layer serialises), so SQLite's own mutexes
    // are not needed; sqlite3_interrupt is safe from any thread.
    // "Mode=Read", as ADO's read-only mode: nothing can be written, not even a journal.
    const bool readOnly = cs.Value(QStringLiteral("Mode")).trimmed().compare(QLatin1String("Read"), Qt::CaseInsensitive) == 0;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite may hand back a handle even when opening fails; its message is taken first and
        // the handle closed before the throw.
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        TAdoErrorInfo info;
        info.Source = QStringLiteral("SQLite");
        info.SqlState = SqlStateOf(code);
        info.NativeError = code;
        info.Description = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + QStringLiteral(": ") + path;
        if (db)
            sqlite3_close_v2(db);
        throw EAdoError(info);
    }
    sqlite3_extended_result_codes(db, 1);
    // The request's seconds become milliseconds (30 gives 30000). Zero or less turns off waiting,
    // so a locked database fails at once as SQLITE_BUSY, which maps to "HYT00".
    sqlite3_busy_timeout(db, request.TimeoutSeconds > 0 ? request.TimeoutSeconds * 1000 : 0);
    // A file that is not a database fails here rather than at the first statement.
    char* error = nullptr;
    // Reading the schema table makes SQLite read the file's header, so a file that is not a
    // database fails here with SQLITE_NOTADB, which maps to "08001".
    const int check = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &error);
    if (check != SQLITE_OK) {
        // The text from sqlite3_exec is freed unread; the description takes sqlite3_errmsg, which
        // holds the same failure.
        sqlite3_free(error);
        const int code = sqlite3_extended_errcode(db);
        TAdoErrorInfo info;
        info.Source = QStringLiteral("SQLite");
        info.SqlState = SqlStateOf(code);
        info.NativeError = code;
        info.Description = QString::fromUtf8(sqlite3_errmsg(db)) + QStringLiteral(": ") + path;
        sqlite3_close_v2(db);
        throw EAdoError(info);
    }
    // From here the connection owns the handle and closes it when it closes.
    return std::make_unique<TSqliteConnection>(db, path);
}
