// The ODBC engine: the unixODBC driver manager through its wide API, ODBC 3. Text values travel
// as SQL_C_WCHAR both ways (the SQLite driver has no wide functions; the driver manager converts
// through a UTF-8 LC_CTYPE), or as UTF-8 SQL_C_CHAR on a psqlODBC connection shown to pass it
// unchanged; values are kept in the row store in compact form.
#include "platform/ado/AdoConnectionString.h"
#include "platform/ado/AdoCredentials.h"
#include "platform/ado/AdoDateTimeText.h"
#include "platform/ado/AdoDriver.h"
#include "platform/ado/AdoError.h"
#include "platform/ado/AdoMoneyText.h"
#include "platform/ado/AdoOdbcCancel.h"
#include "platform/ado/AdoRowStore.h"
#include "platform/ado/AdoSessionZone.h"
#include "platform/ado/AdoSqliteCancelWatch.h"
#include "platform/ado/AdoSqliteOpenCapture.h"
#include "platform/ado/AdoSqliteText.h"
#include "platform/ado/AdoTypeTable.h"

#include <QDateTime>
#include <dlfcn.h>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#include <odbcinst.h>

namespace {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager's wide characters are UTF-16");

const SQLWCHAR* W(const QString& text)
{
    return reinterpret_cast<const SQLWCHAR*>(text.utf16());
}

QString FromW(const SQLWCHAR* text, qsizetype length = -1)
{
    return length < 0 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(text))
                      : QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

// The one environment of the process, ODBC 3 behaviour.
SQLHENV Environment()
{
    static SQLHENV env = [] {
        SQLHENV handle = SQL_NULL_HENV;
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle);
        SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return handle;
    }();
    return env;
}

// Drivers without wide functions (the SQLite driver) get text through the ANSI functions as
// UTF-8: the driver manager's own conversion to them keeps only the low byte of each character.
struct TTextApi {
    bool Wide = true;
    // Text values (bound columns, SQLGetData, bound parameters) as SQL_C_CHAR in UTF-8, the
    // form the row store keeps and the server sends: no conversion to UTF-16 and back on either
    // side. Only where a probe on the connection showed the driver passes UTF-8 through as it is.
    bool Utf8Values = false;
};

// The drivers whose own ways the layer knows; any other is taken as ODBC describes it.
enum class TDriverFamily { Other, Sqlite, Postgres };

TAdoErrorInfo Diagnostics(SQLSMALLINT handleType, SQLHANDLE handle, const QString& source, TTextApi api = {})
{
    TAdoErrorInfo info;
    info.Source = source;
    QStringList messages;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        QString state;
        QString text;
        if (api.Wide) {
            SQLWCHAR wideState[6] = {};
            SQLWCHAR message[2048];
            const SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, wideState, &native, message,
                                                SQLSMALLINT(std::size(message)), &length);
            if (!SQL_SUCCEEDED(rc))
                break;
            state = FromW(wideState, 5);
            message[std::size(message) - 1] = 0;
            text = FromW(message).trimmed();
        } else {
            SQLCHAR narrowState[6] = {};
            SQLCHAR message[4096];
            const SQLRETURN rc = SQLGetDiagRec(handleType, handle, record, narrowState, &native, message,
                                               SQLSMALLINT(sizeof message), &length);
            if (!SQL_SUCCEEDED(rc))
                break;
            state = QString::fromLatin1(reinterpret_cast<const char*>(narrowState), 5);
            message[sizeof message - 1] = 0;
            text = QString::fromUtf8(reinterpret_cast<const char*>(message)).trimmed();
        }
        if (record == 1) {
            info.SqlState = state;
            info.NativeError = int(native);
        }
        if (!text.isEmpty() && !messages.contains(text))
            messages << text;
    }
    info.Description = messages.join(u'\n');
    if (info.Description.isEmpty()) {
        info.Description = QStringLiteral("ODBC ドライバーがエラーを返しました。");
        if (info.SqlState.isEmpty())
            info.SqlState = QStringLiteral("HY000");
    }
    return info;
}

[[noreturn]] void ThrowDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle, const QString& source, TTextApi api = {})
{
    throw EAdoError(Diagnostics(handleType, handle, source, api));
}

QString ProfileString(const QString& section, const char* key, const char* file)
{
    char buffer[1024] = {};
    SQLGetPrivateProfileString(section.toUtf8().constData(), key, "", buffer, sizeof buffer, file);
    return QString::fromUtf8(buffer);
}

// The registered driver behind a DSN or DRIVER= value: its section name and its library.
struct TDriverIdentity {
    QString Name;
    QString Library;
    TTextApi Api;
    TDriverFamily Family = TDriverFamily::Other;
};

// Whether the driver library has the wide functions (looked at without running its code).
bool LibraryHasWideFunctions(const QString& library)
{
    if (library.isEmpty())
        return true;
    void* handle = dlopen(library.toUtf8().constData(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle && !library.contains(u'/')) {
        // The driver manager finds a bare library name in the "odbc" folder beside itself.
        Dl_info info = {};
        if (dladdr(reinterpret_cast<void*>(&SQLAllocHandle), &info) && info.dli_fname) {
            const QString folder = QString::fromUtf8(info.dli_fname).section(u'/', 0, -2);
            handle = dlopen((folder + QStringLiteral("/odbc/") + library).toUtf8().constData(), RTLD_LAZY | RTLD_LOCAL);
        }
    }
    if (!handle)
        return true;
    const bool wide = dlsym(handle, "SQLExecDirectW") != nullptr;
    dlclose(handle);
    return wide;
}

bool IsDriverOf(const TDriverIdentity& identity, std::initializer_list<const char*> words)
{
    const QString text = (identity.Name + u' ' + identity.Library).toLower();
    for (const char* word : words)
        if (text.contains(QLatin1String(word)))
            return true;
    return false;
}

TDriverIdentity IdentifyDriver(const TAdoConnectionString& cs)
{
    TDriverIdentity identity;
    QString driver = cs.OdbcDriver();
    if (driver.isEmpty() && !cs.OdbcDsn().isEmpty()) {
        SQLSetConfigMode(ODBC_BOTH_DSN);
        driver = ProfileString(cs.OdbcDsn(), "Driver", "odbc.ini");
    }
    if (driver.startsWith(u'/')) {
        identity.Library = driver;
        identity.Name = driver.section(u'/', -1);
    } else {
        identity.Name = driver;
        identity.Library = ProfileString(driver, "Driver", "odbcinst.ini");
    }
    identity.Api.Wide = LibraryHasWideFunctions(identity.Library);
    if (IsDriverOf(identity, {"sqlite"}))
        identity.Family = TDriverFamily::Sqlite;
    else if (IsDriverOf(identity, {"psql", "postgres"}))
        identity.Family = TDriverFamily::Postgres;
    return identity;
}

// The string for the driver, with the options that make the drivers stream a result instead of
// reading all of it into memory first, unless the string sets them itself.
QString DriverConnectionString(const TAdoConnectionString& cs, const TDriverIdentity& identity)
{
    TConnectionPairs odbc = cs.OdbcPairs();
    auto addDefault = [&](const char* key, const char* value) {
        for (const auto& pair : odbc)
            if (pair.first.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
                return;
        odbc.append({QLatin1String(key), QLatin1String(value)});
    };
    if (identity.Family == TDriverFamily::Sqlite) {
        addDefault("StepAPI", "1");
    } else if (identity.Family == TDriverFamily::Postgres) {
        addDefault("UseDeclareFetch", "1");
        addDefault("Fetch", "1000");
        // A varchar without a length is then told apart from varchar(255): it is reported
        // beyond any fixed size, as the unbounded string it is.
        addDefault("MaxVarcharSize", "65535");
        // Booleans as SQL_BIT rather than the text "1"/"0".
        addDefault("BoolsAsChar", "0");
    }
    return AdoOdbcText::Write(odbc);
}

// A data source whose name a connection string can carry only in braces is connected to by the
// name alone (SQLConnect): the SQLite driver and psqlODBC read "DSN={a;b}" as a data source "{a"
// and reached an empty temporary database, or the server of their defaults. That call carries
// the name, the user and the password: the data source's own settings govern everything else,
// the streaming options of DriverConnectionString included.
bool ConnectsByName(const TAdoConnectionString& cs)
{
    const QString dataSource = cs.OdbcDsn();
    return !dataSource.isEmpty() && AdoOdbcText::NeedsBraces(dataSource);
}

// A key of the string the driver would not get as written stops the connect before it starts,
// so that no database other than the one named is reached: the keys a connect by name cannot
// carry, and any braced value for the SQLite driver, which reads no braces ("Database={x;y.db}"
// opened a file "{x").
void RefuseWhatTheDriverCannotGet(const TAdoConnectionString& cs, const TDriverIdentity& identity)
{
    QStringList keys;
    const bool byName = ConnectsByName(cs);
    const auto carriedByName = [](const QString& key) {
        for (const char* name : {"DSN", "UID", "PWD"})
            if (key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    for (const auto& [key, value] : cs.OdbcPairs()) {
        if (byName ? !carriedByName(key) : (identity.Family == TDriverFamily::Sqlite && AdoOdbcText::NeedsBraces(value)))
            keys << key;
    }
    if (keys.isEmpty())
        return;
    if (byName)
        throw EAdoError(AdoLayerError(
            QStringLiteral("データソース名 \"%1\" は「;」「{」「}」または前後の空白を含むため、データソースには名前だけで"
                           "接続します。この接続では接続文字列のキー %2 をドライバーに渡せないため、接続しませんでした。"
                           "これらの設定はデータソースに登録してください。")
                .arg(cs.OdbcDsn(), keys.join(QStringLiteral(", ")))));
    throw EAdoError(AdoLayerError(
        QStringLiteral("SQLite ODBC ドライバーは「;」「{」「}」または前後の空白を含む値を読めないため、キー %1 の値を"
                       "渡せません。別のデータベースを開かないよう、接続しませんでした。SQLite データベースファイルは "
                       "Provider=SQLite で直接開けます。")
            .arg(keys.join(QStringLiteral(", ")))));
}

bool IsCredentialsRefusal(const TAdoErrorInfo& error)
{
    const QString text = error.Description.toLower();
    return error.SqlState.startsWith(QLatin1String("28")) || text.contains(QLatin1String("password"))
           || text.contains(QLatin1String("authentication")) || text.contains(QLatin1String("login failed"));
}

// ODBC C type used to fetch each kind of column. DateTimeText: a date, time or date-time read as
// ODBC's text form, which holds the whole fraction (AdoDateTimeText). Held: a SQLite value read
// as the UTF-8 text the driver keeps and stored by what it holds (AdoSqliteText). Money:
// PostgreSQL's money read as the text the server writes, stored as a plain decimal
// (AdoMoneyText).
enum class TFetchAs { Int, Real, Bit, DateTimeText, Text, Binary, Held, Money };

struct TOdbcColumn {
    TAdoFieldDef Def;
    SQLSMALLINT SqlType = 0;
    TFetchAs FetchAs = TFetchAs::Text;
    bool Untyped = false; // a SQLite column without a declared type (HoldSqliteValues)
};

void MapSqlType(TOdbcColumn& column, SQLULEN size, SQLSMALLINT digits)
{
    TAdoFieldDef& def = column.Def;
    auto as = [&](TAdoFieldType type, TFetchAs fetchAs) {
        def.DataType = type;
        column.FetchAs = fetchAs;
    };
    auto sized = [&](TAdoFieldType type, TFetchAs fetchAs) {
        as(type, fetchAs);
        def.Size = int(qMin<SQLULEN>(size, SQLULEN(INT_MAX)));
    };
    const bool unbounded = size == 0 || size > 8000;
    switch (column.SqlType) {
    case SQL_CHAR:
    case SQL_WCHAR:
        sized(unbounded ? TAdoFieldType::WideMemo : TAdoFieldType::FixedChar, TFetchAs::Text);
        break;
    case SQL_VARCHAR:
    case SQL_WVARCHAR:
        sized(unbounded ? TAdoFieldType::WideMemo : TAdoFieldType::WideString, TFetchAs::Text);
        break;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
        as(TAdoFieldType::WideMemo, TFetchAs::Text);
        def.Size = 0;
        break;
    case SQL_GUID:
        sized(TAdoFieldType::Guid, TFetchAs::Text);
        break;
    case SQL_BIT:
        as(TAdoFieldType::Boolean, TFetchAs::Bit);
        break;
    case SQL_TINYINT:
    case SQL_SMALLINT:
        as(TAdoFieldType::Smallint, TFetchAs::Int);
        break;
    case SQL_INTEGER:
        as(TAdoFieldType::Integer, TFetchAs::Int);
        break;
    case SQL_BIGINT:
        as(TAdoFieldType::Largeint, TFetchAs::Int);
        break;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        as(TAdoFieldType::Float, TFetchAs::Real);
        break;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        // Fetched as text so that no digit is lost.
        as(TAdoFieldType::BCD, TFetchAs::Text);
        def.Precision = int(size);
        def.Scale = digits;
        break;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        as(TAdoFieldType::Date, TFetchAs::DateTimeText);
        break;
    case SQL_TYPE_TIME:
    case SQL_TIME:
        as(TAdoFieldType::Time, TFetchAs::DateTimeText);
        break;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        as(TAdoFieldType::DateTime, TFetchAs::DateTimeText);
        break;
    case SQL_BINARY:
        sized(TAdoFieldType::Bytes, TFetchAs::Binary);
        break;
    case SQL_VARBINARY:
        sized(unbounded ? TAdoFieldType::Blob : TAdoFieldType::VarBytes, TFetchAs::Binary);
        break;
    case SQL_LONGVARBINARY:
        as(TAdoFieldType::Blob, TFetchAs::Binary);
        break;
    default:
        sized(TAdoFieldType::Unknown, TFetchAs::Text);
        break;
    }
}

// SQLite keeps any value in any column, and its driver converts to a typed C value without a
// word: 'abc' in an INTEGER column comes as NULL, '12abc' as 12, '2024-13-45' in a DATE column as
// NULL, 'maybe' in a BOOLEAN one as 0. Its typed columns are read as the text the driver holds
// (which is also where its typed values come from) and typed by what that text holds. A column
// without a declared type the driver describes as "varchar" (so it does one declared so in
// lower case) and gives every value as SQLite's text of it, a real "1.0" and a blob "X'31'"
// included: it is read so too, and typed by that text (AdoSqliteText::TColumn::Untyped).
void HoldSqliteValues(TOdbcColumn& column, TDriverFamily family)
{
    if (family != TDriverFamily::Sqlite)
        return;
    if (column.SqlType == SQL_VARCHAR && column.Def.DeclaredType == QLatin1String("varchar")) {
        column.FetchAs = TFetchAs::Held;
        column.Untyped = true;
        return;
    }
    switch (column.FetchAs) {
    case TFetchAs::Int:
    case TFetchAs::Real:
    case TFetchAs::Bit:
    case TFetchAs::DateTimeText:
        column.FetchAs = TFetchAs::Held;
        break;
    case TFetchAs::Text:
    case TFetchAs::Binary:
    case TFetchAs::Held:
    case TFetchAs::Money:
        break;
    }
}

// The SQLite ODBC driver keeps every value as SQLite's text of it (a BLOB as "X'…'", a real to
// 15 digits) and names a column without a declared type "varchar": what a value read from a
// column can stand for follows from the column's affinity, which its declared type gives.
void NoteSqliteReadLoss(TAdoFieldDef& def, TDriverFamily family)
{
    if (family != TDriverFamily::Sqlite)
        return;
    const QString type = def.DeclaredType.toUpper();
    if (def.DeclaredType.isEmpty() || def.DeclaredType == QLatin1String("varchar") || type.contains(QLatin1String("BLOB")))
        def.ReadLoss = TAdoReadLoss::StorageClass;
    else if (!type.contains(QLatin1String("INT"))
             && (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB"))
                 || type.contains(QLatin1String("TEXT"))))
        def.ReadLoss = TAdoReadLoss::BlobsAsText; // text affinity: numbers become text as they are stored
    else
        def.ReadLoss = TAdoReadLoss::RealDigits;
}

// psqlODBC reads a date's text without the " BC" after it (a date-time keeps it).
void NoteDateEraLoss(TAdoFieldDef& def, TDriverFamily family)
{
    if (family == TDriverFamily::Postgres && def.DataType == TAdoFieldType::Date)
        def.ReadLoss = TAdoReadLoss::Era;
}

// PostgreSQL's timestamp with time zone holds instants; psqlODBC gives them without their offset.
void NoteInstants(TAdoFieldDef& def, TDriverFamily family)
{
    def.Instants = family == TDriverFamily::Postgres && def.DataType == TAdoFieldType::DateTime
                   && def.DeclaredType.compare(QLatin1String("timestamptz"), Qt::CaseInsensitive) == 0;
}

// psqlODBC describes PostgreSQL's money as SQL_FLOAT and converts it to a double, which holds no
// cent past 15 digits and whose shortest text ("1e+06") money does not read. It is read as the
// server's text instead, a currency: a fixed-point number of 19 digits, the 64-bit count of the
// currency's smallest unit, whose fraction digits the session's lc_monetary decides.
void ReadMoneyAsText(TOdbcColumn& column, TDriverFamily family)
{
    if (family != TDriverFamily::Postgres
        || column.Def.DeclaredType.compare(QLatin1String("money"), Qt::CaseInsensitive) != 0)
        return;
    column.Def.DataType = TAdoFieldType::Currency;
    column.Def.Precision = 19;
    column.FetchAs = TFetchAs::Money;
}

// SQLite's and PostgreSQL's drivers report their ordinary unbounded strings (TEXT, text,
// varchar without a length) as long character types: they are strings, not memos.
void RetypeCharacterColumn(TAdoFieldDef& def, TDriverFamily family)
{
    if (family == TDriverFamily::Other || def.DataType != TAdoFieldType::WideMemo)
        return;
    if (AdoIsOrdinaryStringTypeName(def.DeclaredType)) {
        def.DataType = TAdoFieldType::WideString;
        def.Size = 0;
    }
}

// UTF-16 to UTF-8 straight into the store; returns the bytes written (at most 3 per unit).
size_t Utf16ToUtf8(const char16_t* in, size_t units, char* out)
{
    char* o = out;
    for (size_t i = 0; i < units; ++i) {
        uint32_t c = in[i];
        if (c < 0x80) {
            *o++ = char(c);
            continue;
        }
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units && in[i + 1] >= 0xDC00 && in[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(in[i + 1]) - 0xDC00);
            ++i;
            *o++ = char(0xF0 | (c >> 18));
            *o++ = char(0x80 | ((c >> 12) & 0x3F));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
            continue;
        }
        if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD; // a lone surrogate
        if (c < 0x800) {
            *o++ = char(0xC0 | (c >> 6));
            *o++ = char(0x80 | (c & 0x3F));
        } else {
            *o++ = char(0xE0 | (c >> 12));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
        }
    }
    return size_t(o - out);
}

// psqlODBC wraps the text it is given (a cursor declaration with its fetch around it): a line
// comment at the very end swallows the wrapper's closing part, the statement fails and its error
// stays behind for the next one. A final line break ends the comment where the user ended it.
QString WithCommentClosed(const QString& sql)
{
    const qsizetype lastLine = sql.lastIndexOf(u'\n') + 1;
    if (sql.indexOf(QLatin1String("--"), lastLine) < 0)
        return sql;
    return sql + u'\n';
}

class TOdbcStatement : public TAdoDriverStatement {
public:
    // engine: the SQLite driver's own database, when known (see AdoSqliteOpenCapture.h).
    TOdbcStatement(SQLHDBC dbc, QString source, TTextApi api, TDriverFamily family, sqlite3* engine)
        : m_dbc(dbc), m_source(std::move(source)), m_api(api), m_family(family), m_engine(engine)
    {
    }
    ~TOdbcStatement() override { Close(); }

    bool Execute(const QString& sql, const QVariantList& parameters) override
    {
        Allocate();
        BindParameters(parameters);
        const SQLRETURN rc =
            Executing([&] { return CallWithSql(SQLExecDirectW, SQLExecDirect, WithCommentClosed(sql)); });
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
            ThrowDiagnostics(SQL_HANDLE_STMT, m_stmt, m_source, m_api);
        return AfterExecute(rc);
    }

    void Prepare(const QString& sql) override
    {
        Allocate();
        const SQLRETURN rc = CallWithSql(SQLPrepareW, SQLPrepare, WithCommentClosed(sql));
        Check(rc);
        Describe();
    }

    void PrepareToRun(const QString& sql) override
    {
        Allocate();
        Check(CallWithSql(SQLPrepareW, SQLPrepare, WithCommentClosed(sql)));
    }

    bool ExecutePrepared(const QVariantList& parameters) override
    {
        SQLFreeStmt(m_stmt, SQL_CLOSE);
        m_done = false;
        m_rowsAffected = -1;
        KeepParameters(parameters);
        const SQLRETURN rc = Executing([&] { return SQLExecute(m_stmt); });
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
            ThrowDiagnostics(SQL_HANDLE_STMT, m_stmt, m_source, m_api);
        return AfterExecute(rc);
    }

    void ExecuteCatalog(const TAdoCatalogCall& call) override
    {
        Allocate();
        const SQLRETURN rc =
            Executing([&] { return m_api.Wide ? CallCatalog<SQLWCHAR>(call) : CallCatalog<SQLCHAR>(call); });
        Check(rc);
        Describe();
    }

    qint64 RowsAffected() override { return m_rowsAffected; }

    std::vector<TAdoFieldDef> Columns() override
    {
        std::vector<TAdoFieldDef> defs;
        for (const TOdbcColumn& column : m_columns)
            defs.push_back(column.Def);
        return defs;
    }

    int Fetch(TAdoRowStore& store, int maxRows) override
    {
        // A cancel never calls into the handle while this thread fetches from it: it stops the
        // fetch between driver calls, and the SQLite driver's step inside one.
        const TAdoSqliteCancelWatch watch(m_engine, m_cancel.Flag());
        if (!m_blockTried) {
            m_blockTried = true;
            m_block = SetUpBlockFetch(maxRows);
        }
        if (m_block)
            return FetchBlocks(store, maxRows);
        int fetched = 0;
        while (fetched < maxRows && !m_done) {
            StopIfCancelled();
            const SQLRETURN rc = SQLFetch(m_stmt);
            if (rc == SQL_NO_DATA) {
                m_done = true;
                break;
            }
            Check(rc);
            store.BeginRow();
            for (int c = 0; c < int(m_columns.size()); ++c)
                ReadCell(store, c);
            store.EndRow();
            ++fetched;
        }
        return fetched;
    }

    void Cancel() override { m_cancel.Cancel(); }

    void ForgetCancel() override { m_cancel.Forget(); }

    void Close() override
    {
        m_cancel.SetHandle(SQL_NULL_HSTMT);
        if (m_stmt) {
            SQLFreeStmt(m_stmt, SQL_CLOSE);
            SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
        }
        m_stmt = SQL_NULL_HSTMT;
        m_columns.clear();
        m_sessionZone.reset();
        m_done = false;
        m_rowsAffected = -1;
        m_block.reset();
        m_blockTried = false;
        m_kept.clear(); // a new handle has no bindings
    }

private:
    void Allocate()
    {
        Close();
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt)))
            ThrowDiagnostics(SQL_HANDLE_DBC, m_dbc, m_source, m_api);
        m_cancel.SetHandle(m_stmt);
    }

    void StopIfCancelled() const
    {
        if (m_cancel.Requested())
            throw EAdoError(AdoCancelledError(m_source));
    }

    // Runs call, the driver function that executes the statement, unless a cancel came first.
    template <typename Call>
    SQLRETURN Executing(Call call)
    {
        if (!m_cancel.BeginExecution())
            throw EAdoError(AdoCancelledError(m_source));
        SQLRETURN rc = SQL_ERROR;
        {
            const TAdoOdbcExecution execution(m_cancel);
            rc = call();
        }
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA && m_cancel.Requested())
            EndTransactionLeftByCancel();
        return rc;
    }

    // psqlODBC streams a result through a cursor in a transaction of its own, and when the
    // statement fails it rolls that back (or back to a savepoint of its own, when the transaction
    // already holds another statement's cursor). The cancel is repeated until the execution
    // returns, so a repeat can land on that rollback too: the server then stays in an aborted
    // transaction and fails every later statement of the connection. In autocommit that
    // transaction is the driver's, and a cursor in it is lost already; so a cancelled run that
    // finds the connection so ends it. A sound transaction is left alone: another view may still
    // be reading from its cursor.
    void EndTransactionLeftByCancel()
    {
        if (m_family != TDriverFamily::Postgres)
            return;
        SQLULEN autoCommit = SQL_AUTOCOMMIT_ON;
        if (!SQL_SUCCEEDED(SQLGetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, &autoCommit, 0, nullptr))
            || autoCommit != SQL_AUTOCOMMIT_ON)
            return;
        static const QString kInFailedTransaction = QStringLiteral("25P02");
        if (ExecuteOnOwnHandle("SELECT 1") == kInFailedTransaction)
            ExecuteOnOwnHandle("ROLLBACK");
    }

    // Runs sql on a handle of its own, which no cancel reaches; the SQLSTATE of its failure, or
    // an empty text.
    QString ExecuteOnOwnHandle(const char* sql)
    {
        SQLHSTMT handle = SQL_NULL_HSTMT;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &handle)))
            return QString();
        const SQLRETURN rc =
            SQLExecDirect(handle, const_cast<SQLCHAR*>(reinterpret_cast<const SQLCHAR*>(sql)), SQL_NTS);
        QString state;
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
            state = Diagnostics(SQL_HANDLE_STMT, handle, m_source, m_api).SqlState;
        SQLFreeHandle(SQL_HANDLE_STMT, handle);
        return state;
    }

    // The first value of sql's first row as text, run on a handle of its own; empty when there
    // is none.
    QByteArray FirstValueOnOwnHandle(const char* sql)
    {
        SQLHSTMT handle = SQL_NULL_HSTMT;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &handle)))
            return QByteArray();
        char value[256] = {};
        SQLLEN indicator = SQL_NULL_DATA;
        if (!SQL_SUCCEEDED(SQLExecDirect(handle, const_cast<SQLCHAR*>(reinterpret_cast<const SQLCHAR*>(sql)), SQL_NTS))
            || !SQL_SUCCEEDED(SQLFetch(handle))
            || !SQL_SUCCEEDED(SQLGetData(handle, 1, SQL_C_CHAR, value, sizeof value, &indicator)))
            indicator = SQL_NULL_DATA;
        SQLFreeHandle(SQL_HANDLE_STMT, handle);
        return indicator == SQL_NULL_DATA ? QByteArray() : QByteArray(value);
    }

    // A statement function taking the SQL text, through the wide or the narrow (UTF-8) API of the driver.
    template <typename WideFunction, typename NarrowFunction>
    SQLRETURN CallWithSql(WideFunction wide, NarrowFunction narrow, const QString& sql)
    {
        if (m_api.Wide)
            return wide(m_stmt, const_cast<SQLWCHAR*>(W(sql)), SQL_NTS);
        QByteArray utf8 = sql.toUtf8();
        return narrow(m_stmt, reinterpret_cast<SQLCHAR*>(utf8.data()), SQL_NTS);
    }

    // The catalog function through the wide or the narrow (UTF-8) API of the driver.
    template <typename Char>
    SQLRETURN CallCatalog(const TAdoCatalogCall& call)
    {
        constexpr bool kWide = std::is_same_v<Char, SQLWCHAR>;
        std::vector<std::basic_string<Char>> texts;
        for (const QString& argument : call.Arguments) {
            // constData, not utf16: that one turns a null text (passed as NULL) into an empty one.
            if constexpr (kWide)
                texts.emplace_back(reinterpret_cast<const Char*>(argument.constData()), size_t(argument.size()));
            else {
                const QByteArray utf8 = argument.toUtf8();
                texts.emplace_back(reinterpret_cast<const Char*>(utf8.constData()), size_t(utf8.size()));
            }
        }
        auto arg = [&](int i) -> Char* {
            return i < call.Arguments.size() && !call.Arguments[i].isNull() ? texts[size_t(i)].data() : nullptr;
        };
        auto len = [&](int i) -> SQLSMALLINT { return arg(i) ? SQLSMALLINT(texts[size_t(i)].size()) : 0; };
        switch (call.Function) {
        case TAdoCatalogFunction::Tables:
            if constexpr (kWide)
                return SQLTablesW(m_stmt, arg(0), len(0), arg(1), len(1), arg(2), len(2), arg(3), len(3));
            else
                return SQLTables(m_stmt, arg(0), len(0), arg(1), len(1), arg(2), len(2), arg(3), len(3));
        case TAdoCatalogFunction::Columns:
            if constexpr (kWide)
                return SQLColumnsW(m_stmt, arg(0), len(0), arg(1), len(1), arg(2), len(2), arg(3), len(3));
            else
                return SQLColumns(m_stmt, arg(0), len(0), arg(1), len(1), arg(2), len(2), arg(3), len(3));
        case TAdoCatalogFunction::Procedures:
            if constexpr (kWide)
                return SQLProceduresW(m_stmt, arg(0), len(0), arg(1), len(1), arg(2), len(2));
            else
                return SQLProcedures(m_stmt, arg(0), len(0), arg(1), len(1), arg(2), len(2));
        case TAdoCatalogFunction::ProcedureColumns:
            if constexpr (kWide)
                return SQLProcedureColumnsW(m_stmt, arg(0), len(0), arg(1), len(1), arg(2), len(2), arg(3), len(3));
            else
                return SQLProcedureColumns(m_stmt, arg(0), len(0), arg(1), len(1), arg(2), len(2), arg(3), len(3));
        case TAdoCatalogFunction::ForeignKeys:
            if constexpr (kWide)
                return SQLForeignKeysW(m_stmt, arg(0), len(0), arg(1), len(1), arg(2), len(2), arg(3), len(3),
                                       arg(4), len(4), arg(5), len(5));
            else
                return SQLForeignKeys(m_stmt, arg(0), len(0), arg(1), len(1), arg(2), len(2), arg(3), len(3),
                                      arg(4), len(4), arg(5), len(5));
        case TAdoCatalogFunction::PrimaryKeys:
            if constexpr (kWide)
                return SQLPrimaryKeysW(m_stmt, arg(0), len(0), arg(1), len(1), arg(2), len(2));
            else
                return SQLPrimaryKeys(m_stmt, arg(0), len(0), arg(1), len(1), arg(2), len(2));
        case TAdoCatalogFunction::TypeInfo:
            return kWide ? SQLGetTypeInfoW(m_stmt, SQLSMALLINT(call.DataType))
                         : SQLGetTypeInfo(m_stmt, SQLSMALLINT(call.DataType));
        }
        return SQL_ERROR;
    }

    SQLSMALLINT ResultColumnCount()
    {
        SQLSMALLINT count = 0;
        Check(SQLNumResultCols(m_stmt, &count));
        return count;
    }

    bool AfterExecute(SQLRETURN rc)
    {
        // ODBC's "no rows affected" (an UPDATE or DELETE that reached no row) leaves no result
        // for the driver manager, even for a statement with RETURNING, whose columns it would
        // then refuse to describe (a function sequence error): no rows, and no rowset.
        if (rc == SQL_NO_DATA) {
            m_rowsAffected = 0;
            return false;
        }
        if (ResultColumnCount() > 0) {
            Describe();
            ReadSessionZone();
            ReadMoneyFractionDigits();
            return true;
        }
        SQLLEN rows = -1;
        SQLRowCount(m_stmt, &rows);
        m_rowsAffected = rows;
        return false;
    }

    void Describe()
    {
        m_columns.clear();
        const SQLSMALLINT count = ResultColumnCount();
        for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
            SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
            SQLULEN size = 0;
            TOdbcColumn column;
            if (m_api.Wide) {
                SQLWCHAR name[512] = {};
                Check(SQLDescribeColW(m_stmt, i, name, SQLSMALLINT(std::size(name)), &nameLength, &type, &size,
                                      &digits, &nullable));
                // Some drivers count the name's length in bytes: the terminator is what counts.
                column.Def.Name = FromW(name);
                SQLWCHAR typeName[256] = {};
                SQLSMALLINT typeNameLength = 0;
                if (SQL_SUCCEEDED(SQLColAttributeW(m_stmt, i, SQL_DESC_TYPE_NAME, typeName, sizeof typeName,
                                                   &typeNameLength, nullptr)))
                    column.Def.DeclaredType = FromW(typeName);
            } else {
                SQLCHAR name[1024] = {};
                Check(SQLDescribeCol(m_stmt, i, name, SQLSMALLINT(sizeof name), &nameLength, &type, &size, &digits,
                                     &nullable));
                column.Def.Name = QString::fromUtf8(reinterpret_cast<const char*>(name));
                SQLCHAR typeName[256] = {};
                SQLSMALLINT typeNameLength = 0;
                if (SQL_SUCCEEDED(SQLColAttribute(m_stmt, i, SQL_DESC_TYPE_NAME, typeName, sizeof typeName,
                                                  &typeNameLength, nullptr)))
                    column.Def.DeclaredType = QString::fromUtf8(reinterpret_cast<const char*>(typeName));
            }
            column.Def.Nullable = nullable != SQL_NO_NULLS;
            column.SqlType = type;
            MapSqlType(column, size, digits);
            RetypeCharacterColumn(column.Def, m_family);
            HoldSqliteValues(column, m_family);
            NoteSqliteReadLoss(column.Def, m_family);
            NoteInstants(column.Def, m_family);
            NoteDateEraLoss(column.Def, m_family);
            ReadMoneyAsText(column, m_family);
            m_columns.push_back(column);
        }
    }

    // The session's time zone as the rows of a result with instants are read: psqlODBC gives an
    // instant as the wall clock the server showed it at, in that zone, without the offset.
    void ReadSessionZone()
    {
        m_sessionZone.reset();
        if (std::any_of(m_columns.begin(), m_columns.end(), [](const TOdbcColumn& c) { return c.Def.Instants; }))
            m_sessionZone.emplace(FirstValueOnOwnHandle("SHOW TimeZone"));
    }

    // The fraction digits of the session's money as the rows of a result with money are read
    // (lc_monetary's: 2 mostly, 0 for the yen), which the text of a value leaves to its reader.
    void ReadMoneyFractionDigits()
    {
        m_moneyFractionDigits = kDefaultMoneyFractionDigits;
        const auto isMoney = [](const TOdbcColumn& c) { return c.FetchAs == TFetchAs::Money; };
        if (std::none_of(m_columns.begin(), m_columns.end(), isMoney))
            return;
        bool ok = false;
        const int digits = FirstValueOnOwnHandle("SELECT scale(0::money::numeric)").toInt(&ok);
        if (ok)
            m_moneyFractionDigits = digits;
    }

    // Rows in blocks: the columns bound to arrays, so that one driver call brings many rows
    // instead of one call per value. A text longer than its bound buffer is read again whole
    // with SQLGetData after positioning on its row (drivers that allow it on a block cursor).
    struct TBoundColumn {
        SQLLEN ElementBytes = 0;
        std::unique_ptr<char[]> Data;
        std::unique_ptr<SQLLEN[]> Indicators;
    };
    struct TBlock {
        TBlock(SQLULEN rows, size_t rowBytes) : Rows(rows), RowBytes(rowBytes), Status(new SQLUSMALLINT[rows]) {}
        const SQLULEN Rows;     // the arrays' length
        const size_t RowBytes;  // what one row takes in them
        std::vector<TBoundColumn> Columns;
        SQLULEN Count = 0; // rows in the arrays
        SQLULEN Next = 0;  // the next of them to hand over
        SQLULEN Fetched = 0;
        std::unique_ptr<SQLUSMALLINT[]> Status;
    };
    // A request for many rows (the steps of a table read to its end) gets arrays to match:
    // psqlODBC then brings that many rows per trip to the server and per call, which costs it
    // noticeably less per row. A view's first screenful keeps short arrays, so its first rows
    // come as soon as before. The arrays stay within a few MiB however wide the row is.
    static constexpr SQLULEN kMinBlockRows = 256;
    static constexpr SQLULEN kMaxBlockRows = 4096;
    static constexpr size_t kBlockBytesBudget = size_t(4) << 20;
    static constexpr SQLLEN kHeldTextBytes = 40;
    // A money value's text with the longest currency signs and grouping of any locale.
    static constexpr SQLLEN kMoneyTextUnits = 48;

    static SQLULEN BlockRowsFor(int requested, size_t rowBytes)
    {
        const SQLULEN wanted = std::clamp<SQLULEN>(SQLULEN(qMax(requested, 0)), kMinBlockRows, kMaxBlockRows);
        const SQLULEN fits = SQLULEN(kBlockBytesBudget / qMax<size_t>(rowBytes, 1));
        return qMax(kMinBlockRows, qMin(wanted, fits));
    }

    std::unique_ptr<TBlock> SetUpBlockFetch(int requestedRows)
    {
        SQLUINTEGER extensions = 0;
        if (!SQL_SUCCEEDED(SQLGetInfo(m_dbc, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr))
            || !(extensions & SQL_GD_BLOCK) || !(extensions & SQL_GD_BOUND))
            return nullptr;
        auto block = MakeBlock(requestedRows);
        if (block && BindBlock(*block))
            return block;
        // Back to one row at a time, as if nothing had been asked.
        SQLFreeStmt(m_stmt, SQL_UNBIND);
        SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
        SQLSetStmtAttr(m_stmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
        SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
        return nullptr;
    }

    // Between two fetches, arrays too short for the request are replaced by longer ones (a
    // table read on after its first rows); they never shrink. Drivers take the new length
    // and buffers from the next fetch on.
    void GrowBlockFor(int requestedRows)
    {
        if (BlockRowsFor(requestedRows, m_block->RowBytes) <= m_block->Rows)
            return;
        auto grown = MakeBlock(requestedRows);
        if (grown && BindBlock(*grown)) {
            m_block = std::move(grown);
            return;
        }
        if (!BindBlock(*m_block)) // the arrays already in use go on
            ThrowDiagnostics(SQL_HANDLE_STMT, m_stmt, m_source, m_api);
    }

    // An element of text of that many UTF-16 units in the text C type, with its terminator: in
    // UTF-8 a unit takes up to 3 bytes.
    SQLLEN TextElementBytes(SQLLEN units) const
    {
        return m_api.Utf8Values ? units * 3 + 1 : (units + 1) * SQLLEN(sizeof(SQLWCHAR));
    }

    // Arrays for every column, or nothing when a column is read value by value.
    std::unique_ptr<TBlock> MakeBlock(int requestedRows) const
    {
        std::vector<TBoundColumn> columns;
        size_t rowBytes = 0;
        for (const TOdbcColumn& column : m_columns) {
            TBoundColumn bound;
            switch (column.FetchAs) {
            case TFetchAs::Int: bound.ElementBytes = sizeof(SQLBIGINT); break;
            case TFetchAs::Real: bound.ElementBytes = sizeof(double); break;
            case TFetchAs::Bit: bound.ElementBytes = sizeof(unsigned char); break;
            case TFetchAs::Text: {
                const int size = column.Def.Size;
                const SQLLEN units = size > 0 && size <= 512 ? size : 256;
                bound.ElementBytes = TextElementBytes(units);
                break;
            }
            case TFetchAs::Money:
                bound.ElementBytes = TextElementBytes(kMoneyTextUnits);
                break;
            case TFetchAs::DateTimeText:
            case TFetchAs::Held:
                // Numbers and dates as text, with room for a timestamp's fraction; anything
                // longer is read again whole.
                bound.ElementBytes = kHeldTextBytes + 1;
                break;
            case TFetchAs::Binary:
                return nullptr; // BLOBs are read value by value
            }
            rowBytes += size_t(bound.ElementBytes) + sizeof(SQLLEN);
            columns.push_back(std::move(bound));
        }
        auto block = std::make_unique<TBlock>(BlockRowsFor(requestedRows, rowBytes), rowBytes);
        for (TBoundColumn& bound : columns) {
            bound.Data.reset(new char[size_t(bound.ElementBytes) * block->Rows]);
            bound.Indicators.reset(new SQLLEN[block->Rows]);
        }
        block->Columns = std::move(columns);
        return block;
    }

    bool BindBlock(TBlock& block)
    {
        auto attr = [&](SQLINTEGER name, SQLPOINTER value) {
            return SQL_SUCCEEDED(SQLSetStmtAttr(m_stmt, name, value, 0));
        };
        bool ok = attr(SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN))
                  && attr(SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(block.Rows))
                  && attr(SQL_ATTR_ROWS_FETCHED_PTR, &block.Fetched)
                  && attr(SQL_ATTR_ROW_STATUS_PTR, block.Status.get());
        for (size_t c = 0; ok && c < m_columns.size(); ++c) {
            TBoundColumn& bound = block.Columns[c];
            ok = SQL_SUCCEEDED(SQLBindCol(m_stmt, SQLUSMALLINT(c + 1), CTypeOf(m_columns[c].FetchAs), bound.Data.get(),
                                          bound.ElementBytes, bound.Indicators.get()));
        }
        return ok;
    }

    SQLSMALLINT CTypeOf(TFetchAs as) const
    {
        switch (as) {
        case TFetchAs::Int: return SQL_C_SBIGINT;
        case TFetchAs::Real: return SQL_C_DOUBLE;
        case TFetchAs::Bit: return SQL_C_BIT;
        case TFetchAs::DateTimeText: return SQL_C_CHAR;
        case TFetchAs::Text: return TextCType();
        case TFetchAs::Binary: return SQL_C_BINARY;
        case TFetchAs::Held: return SQL_C_CHAR;
        case TFetchAs::Money: return TextCType();
        }
        return TextCType();
    }

    SQLSMALLINT TextCType() const { return m_api.Utf8Values ? SQL_C_CHAR : SQL_C_WCHAR; }

    int FetchBlocks(TAdoRowStore& store, int maxRows)
    {
        int fetched = 0;
        while (fetched < maxRows) {
            if (m_block->Next >= m_block->Count) {
                if (m_done)
                    break;
                StopIfCancelled();
                GrowBlockFor(maxRows);
                m_block->Fetched = 0;
                const SQLRETURN rc = SQLFetchScroll(m_stmt, SQL_FETCH_NEXT, 0);
                if (rc == SQL_NO_DATA || (SQL_SUCCEEDED(rc) && m_block->Fetched == 0)) {
                    m_done = true;
                    break;
                }
                Check(rc);
                m_block->Count = m_block->Fetched;
                m_block->Next = 0;
            }
            TBlock& block = *m_block;
            const SQLULEN row = block.Next++;
            store.BeginRow();
            if (block.Status[row] == SQL_ROW_ERROR) {
                // A value of the row that the driver could not convert: the row's values one
                // by one, to find which.
                Check(SQLSetPos(m_stmt, SQLSETPOSIROW(row + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE));
                for (int c = 0; c < int(m_columns.size()); ++c)
                    ReadCell(store, c);
            } else {
                for (int c = 0; c < int(m_columns.size()); ++c)
                    StoreBound(store, c, row);
            }
            store.EndRow();
            ++fetched;
        }
        return fetched;
    }

    void StoreBound(TAdoRowStore& store, int c, SQLULEN row)
    {
        const TBoundColumn& bound = m_block->Columns[size_t(c)];
        const SQLLEN indicator = bound.Indicators[row];
        if (indicator == SQL_NULL_DATA) {
            store.SetNull(c);
            return;
        }
        const char* at = bound.Data.get() + size_t(bound.ElementBytes) * row;
        const TFetchAs as = m_columns[size_t(c)].FetchAs;
        if (as == TFetchAs::Binary)
            return; // never bound
        if (IsShortText(as)) {
            if (indicator == SQL_NO_TOTAL || indicator > kHeldTextBytes) {
                Check(SQLSetPos(m_stmt, SQLSETPOSIROW(row + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE));
                ReadCell(store, c);
            } else {
                StoreShortText(store, c, at, size_t(indicator));
            }
            return;
        }
        if (as != TFetchAs::Text && as != TFetchAs::Money) {
            StoreFixedValue(store, c, as, at);
            return;
        }
        const SQLLEN room = bound.ElementBytes - (m_api.Utf8Values ? 1 : SQLLEN(sizeof(SQLWCHAR)));
        if (indicator == SQL_NO_TOTAL || indicator > room) {
            // Longer than the buffer: position on the row and read the value whole.
            Check(SQLSetPos(m_stmt, SQLSETPOSIROW(row + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE));
            ReadColumn(store, c);
            return;
        }
        if (as == TFetchAs::Money) {
            StoreMoney(store, c, at, size_t(indicator));
            return;
        }
        if (m_api.Utf8Values) {
            store.SetBytes(c, TAdoCellKind::Text, at, size_t(indicator));
            return;
        }
        const size_t units = size_t(indicator) / sizeof(SQLWCHAR);
        char* target = store.ReserveBytes(units * 3);
        store.CommitBytes(c, TAdoCellKind::Text, Utf16ToUtf8(reinterpret_cast<const char16_t*>(at), units, target));
    }

    // A value the driver cannot give (a conversion it cannot do, a value out of range of its
    // type) leaves its cell unreadable, and the rows go on; a failure of the statement or the
    // connection ends the fetch.
    void ReadCell(TAdoRowStore& store, int c)
    {
        try {
            ReadColumn(store, c);
        } catch (const EAdoError& error) {
            if (!IsValueError(error.Info().SqlState))
                throw;
            store.SetUnreadable(c);
        }
    }

    // SQLSTATE classes of one value: data exceptions (22...: out of range, invalid text for
    // the type, invalid date-time) and a type the driver cannot convert to (07006).
    static bool IsValueError(const QString& state)
    {
        return state.startsWith(QLatin1String("22")) || state == QLatin1String("07006");
    }

    static bool IsShortText(TFetchAs as) { return as == TFetchAs::Held || as == TFetchAs::DateTimeText; }

    void StoreShortText(TAdoRowStore& store, int c, const char* text, size_t size)
    {
        const TOdbcColumn& column = m_columns[size_t(c)];
        if (column.FetchAs == TFetchAs::Held)
            AdoSqliteText::Store(store, c, text, size,
                                 column.Untyped  ? AdoSqliteText::TColumn::Untyped
                                 : IsRealColumn(c) ? AdoSqliteText::TColumn::Real
                                                   : AdoSqliteText::TColumn::Typed);
        else
            AdoDateTimeText::Store(store, c, DateTimeKindOf(column.Def.DataType), text, size,
                                   column.Def.Instants && m_sessionZone ? &*m_sessionZone : nullptr);
    }

    static TAdoCellKind DateTimeKindOf(TAdoFieldType type)
    {
        return type == TAdoFieldType::Date ? TAdoCellKind::Date
               : type == TAdoFieldType::Time ? TAdoCellKind::Time
                                             : TAdoCellKind::DateTime;
    }

    void ReadColumn(TAdoRowStore& store, int c)
    {
        const SQLUSMALLINT number = SQLUSMALLINT(c + 1);
        const TFetchAs as = m_columns[size_t(c)].FetchAs;
        if (as == TFetchAs::Text) {
            ReadText(store, c, number);
            return;
        }
        if (as == TFetchAs::Binary) {
            ReadBinary(store, c, number);
            return;
        }
        if (IsShortText(as)) {
            ReadShortText(store, c, number);
            return;
        }
        if (as == TFetchAs::Money) {
            ReadMoney(store, c, number);
            return;
        }
        TFixedValue value = {};
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(m_stmt, number, CTypeOf(as), &value, 0, &indicator);
        Check(rc);
        if (indicator == SQL_NULL_DATA)
            store.SetNull(c);
        else if (rc == SQL_SUCCESS_WITH_INFO) // a number cut to fit its type
            store.SetUnreadable(c);
        else
            StoreFixedValue(store, c, as, reinterpret_cast<const char*>(&value));
    }

    // Room for one value of any fixed-size kind, as the driver writes it.
    union TFixedValue {
        SQLBIGINT Int;
        double Real;
        unsigned char Bit;
    };

    // A fixed-size value, as the driver wrote it for its C type (CTypeOf), into the store.
    static void StoreFixedValue(TAdoRowStore& store, int c, TFetchAs as, const char* at)
    {
        switch (as) {
        case TFetchAs::Int: {
            SQLBIGINT value;
            memcpy(&value, at, sizeof value);
            store.SetInt(c, value);
            return;
        }
        case TFetchAs::Real: {
            double value;
            memcpy(&value, at, sizeof value);
            store.SetReal(c, value);
            return;
        }
        case TFetchAs::Bit:
            store.SetBool(c, *at != 0);
            return;
        case TFetchAs::DateTimeText:
        case TFetchAs::Text:
        case TFetchAs::Binary:
        case TFetchAs::Held:
        case TFetchAs::Money:
            return; // read in pieces, not here
        }
    }

    // A value through SQLGetData in pieces of the buffer until the driver says it is complete.
    // Each piece goes to onPiece(data, bytes, whole), whole meaning the first piece is the entire
    // value; a text piece ends before the terminator the driver writes. False for NULL.
    template <typename OnPiece>
    bool ReadPieces(SQLUSMALLINT number, SQLSMALLINT cType, size_t terminatorBytes, OnPiece&& onPiece)
    {
        char* buffer = reinterpret_cast<char*>(m_buffer);
        const size_t capacity = sizeof m_buffer - terminatorBytes;
        SQLLEN indicator = 0;
        for (bool first = true;; first = false) {
            const SQLRETURN rc = SQLGetData(m_stmt, number, cType, buffer, sizeof m_buffer, &indicator);
            if (rc == SQL_NO_DATA)
                return true;
            Check(rc);
            if (indicator == SQL_NULL_DATA)
                return false;
            const bool cut = indicator == SQL_NO_TOTAL || size_t(indicator) > capacity;
            const bool more = cut && rc == SQL_SUCCESS_WITH_INFO;
            onPiece(buffer, cut ? capacity : size_t(indicator), first && !more);
            if (!more)
                return true;
        }
    }

    // Wide text into the store as UTF-8.
    void ReadText(TAdoRowStore& store, int c, SQLUSMALLINT number)
    {
        if (m_api.Utf8Values) {
            ReadUtf8Text(store, c, number);
            return;
        }
        m_wide.clear();
        bool stored = false;
        const auto commit = [&](const char16_t* units, size_t count) {
            char* target = store.ReserveBytes(count * 3);
            store.CommitBytes(c, TAdoCellKind::Text, Utf16ToUtf8(units, count, target));
        };
        const bool present = ReadPieces(number, SQL_C_WCHAR, sizeof(SQLWCHAR), [&](const char* data, size_t bytes, bool whole) {
            const auto* units = reinterpret_cast<const char16_t*>(data);
            if (whole) {
                commit(units, bytes / sizeof(SQLWCHAR));
                stored = true;
            } else {
                m_wide.append(units, bytes / sizeof(SQLWCHAR));
            }
        });
        if (!present)
            store.SetNull(c);
        else if (!stored)
            commit(m_wide.data(), m_wide.size());
    }

    // Text or bytes stored as they come. A UTF-8 piece may end inside a character: the pieces
    // are joined as bytes and the value is stored only when whole.
    void ReadBytes(TAdoRowStore& store, int c, SQLUSMALLINT number, SQLSMALLINT cType, TAdoCellKind kind)
    {
        m_bytes.clear();
        bool stored = false;
        const size_t terminatorBytes = cType == SQL_C_CHAR ? 1 : 0;
        const bool present = ReadPieces(number, cType, terminatorBytes, [&](const char* data, size_t bytes, bool whole) {
            if (whole) {
                store.SetBytes(c, kind, data, bytes);
                stored = true;
            } else {
                m_bytes.append(data, qsizetype(bytes));
            }
        });
        if (!present)
            store.SetNull(c);
        else if (!stored)
            store.SetBytes(c, kind, m_bytes.constData(), size_t(m_bytes.size()));
    }

    void ReadUtf8Text(TAdoRowStore& store, int c, SQLUSMALLINT number)
    {
        ReadBytes(store, c, number, SQL_C_CHAR, TAdoCellKind::Text);
    }

    void ReadBinary(TAdoRowStore& store, int c, SQLUSMALLINT number)
    {
        ReadBytes(store, c, number, SQL_C_BINARY, TAdoCellKind::Blob);
    }

    bool IsRealColumn(int c) const { return m_columns[size_t(c)].Def.DataType == TAdoFieldType::Float; }

    void ReadShortText(TAdoRowStore& store, int c, SQLUSMALLINT number)
    {
        m_bytes.clear();
        const bool present = ReadPieces(number, SQL_C_CHAR, 1, [&](const char* data, size_t bytes, bool) {
            m_bytes.append(data, qsizetype(bytes));
        });
        if (present)
            StoreShortText(store, c, m_bytes.constData(), size_t(m_bytes.size()));
        else
            store.SetNull(c);
    }

    void ReadMoney(TAdoRowStore& store, int c, SQLUSMALLINT number)
    {
        m_bytes.clear();
        const SQLSMALLINT cType = TextCType();
        const size_t terminatorBytes = cType == SQL_C_CHAR ? 1 : sizeof(SQLWCHAR);
        const bool present = ReadPieces(number, cType, terminatorBytes, [&](const char* data, size_t bytes, bool) {
            m_bytes.append(data, qsizetype(bytes));
        });
        if (present)
            StoreMoney(store, c, m_bytes.constData(), size_t(m_bytes.size()));
        else
            store.SetNull(c);
    }

    // A money value's text in the text C type, `bytes` long without its terminator.
    void StoreMoney(TAdoRowStore& store, int c, const char* text, size_t bytes) const
    {
        if (m_api.Utf8Values)
            AdoMoneyText::Store(store, c, text, bytes, m_moneyFractionDigits);
        else
            AdoMoneyText::Store(store, c, reinterpret_cast<const char16_t*>(text), bytes / sizeof(SQLWCHAR),
                                m_moneyFractionDigits);
    }

    // A statement call's result: its diagnostics thrown when it failed.
    void Check(SQLRETURN rc)
    {
        if (!SQL_SUCCEEDED(rc))
            ThrowDiagnostics(SQL_HANDLE_STMT, m_stmt, m_source, m_api);
    }

    // Parameters: buffers live until the next execution.
    void BindParameters(const QVariantList& parameters)
    {
        m_parameterText.clear();
        m_parameterBytes.clear();
        m_parameterNumbers.assign(size_t(parameters.size()), {});
        m_indicators.assign(size_t(parameters.size()), 0);
        m_parameterText.reserve(size_t(parameters.size()));
        m_parameterBytes.reserve(size_t(parameters.size()));
        for (int i = 0; i < parameters.size(); ++i) {
            const QVariant& value = parameters[i];
            const SQLUSMALLINT number = SQLUSMALLINT(i + 1);
            SQLLEN& indicator = m_indicators[size_t(i)];
            SQLRETURN rc;
            if (value.isNull()) {
                indicator = SQL_NULL_DATA;
                rc = SQLBindParameter(m_stmt, number, SQL_PARAM_INPUT, TextCType(), SQL_WVARCHAR, 1, 0, nullptr, 0,
                                      &indicator);
            } else {
                switch (value.typeId()) {
                case QMetaType::Bool:
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::ULongLong: {
                    auto& slot = m_parameterNumbers[size_t(i)];
                    slot.Int = value.toLongLong();
                    rc = SQLBindParameter(m_stmt, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &slot.Int,
                                          0, &indicator);
                    break;
                }
                case QMetaType::Double:
                case QMetaType::Float: {
                    auto& slot = m_parameterNumbers[size_t(i)];
                    slot.Real = value.toDouble();
                    rc = SQLBindParameter(m_stmt, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0,
                                          &slot.Real, 0, &indicator);
                    break;
                }
                case QMetaType::QByteArray: {
                    m_parameterBytes.push_back(value.toByteArray());
                    QByteArray& bytes = m_parameterBytes.back();
                    indicator = SQLLEN(bytes.size());
                    rc = SQLBindParameter(m_stmt, number, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                                          SQLULEN(qMax<qsizetype>(bytes.size(), 1)), 0, bytes.data(), indicator,
                                          &indicator);
                    break;
                }
                default: {
                    QString text = AdoParameterText(value);
                    if (m_api.Utf8Values) {
                        m_parameterBytes.push_back(text.toUtf8());
                        QByteArray& utf8 = m_parameterBytes.back();
                        indicator = SQLLEN(utf8.size());
                        const SQLULEN columnSize = SQLULEN(qMax<qsizetype>(utf8.size(), 1));
                        // The SQL type follows the length in characters, as for UTF-16 text.
                        rc = SQLBindParameter(m_stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR,
                                              text.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR, columnSize, 0,
                                              utf8.data(), indicator, &indicator);
                        break;
                    }
                    m_parameterText.push_back(std::move(text));
                    QString& stored = m_parameterText.back();
                    indicator = SQLLEN(stored.size() * sizeof(SQLWCHAR));
                    const SQLULEN columnSize = SQLULEN(qMax<qsizetype>(stored.size(), 1));
                    rc = SQLBindParameter(m_stmt, number, SQL_PARAM_INPUT, SQL_C_WCHAR,
                                          columnSize > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR, columnSize, 0,
                                          const_cast<ushort*>(stored.utf16()), indicator, &indicator);
                    break;
                }
                }
            }
            Check(rc);
        }
    }

    void KeepParameters(const QVariantList& parameters)
    {
        if (m_kept.size() != size_t(parameters.size())) {
            // Addresses of kept buffers must not move while bound: start again.
            SQLFreeStmt(m_stmt, SQL_RESET_PARAMS);
            m_kept.clear();
            m_kept.resize(size_t(parameters.size()));
        }
        for (int i = 0; i < parameters.size(); ++i) {
            const QVariant& value = parameters[i];
            TKeptParameter& slot = m_kept[size_t(i)];
            const SQLUSMALLINT number = SQLUSMALLINT(i + 1);
            const auto bind = [&](SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN columnSize, SQLPOINTER buffer,
                                  SQLLEN bufferLength) {
                slot.CType = 0;
                Check(SQLBindParameter(m_stmt, number, SQL_PARAM_INPUT, cType, sqlType, columnSize, 0, buffer,
                                       bufferLength, &slot.Indicator));
                slot.CType = cType;
                slot.SqlType = sqlType;
            };
            if (value.isNull()) {
                // A NULL goes as text, as it always has; a text binding only needs the indicator.
                slot.Indicator = SQL_NULL_DATA;
                if (slot.CType != TextCType())
                    bind(TextCType(), SQL_WVARCHAR, 1, nullptr, 0);
                continue;
            }
            switch (value.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                slot.Number.Int = value.toLongLong();
                slot.Indicator = 0;
                if (slot.CType != SQL_C_SBIGINT)
                    bind(SQL_C_SBIGINT, SQL_BIGINT, 0, &slot.Number.Int, 0);
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                slot.Number.Real = value.toDouble();
                slot.Indicator = 0;
                if (slot.CType != SQL_C_DOUBLE)
                    bind(SQL_C_DOUBLE, SQL_DOUBLE, 0, &slot.Number.Real, 0);
                break;
            case QMetaType::QByteArray:
                slot.Bytes = value.toByteArray();
                slot.Indicator = SQLLEN(slot.Bytes.size());
                bind(SQL_C_BINARY, SQL_LONGVARBINARY, SQLULEN(qMax<qsizetype>(slot.Bytes.size(), 1)),
                     slot.Bytes.data(), slot.Indicator);
                break;
            default: {
                // A text parameter is read where it stands: a copy costs two atomic count changes,
                // noticeable over a six-thousand-value statement.
                QString converted;
                const QString& text = value.typeId() == QMetaType::QString
                                          ? *static_cast<const QString*>(value.constData())
                                          : (converted = AdoParameterText(value));
                if (m_api.Utf8Values) {
                    KeepUtf8Text(slot, text, bind);
                    break;
                }
                const size_t length = size_t(text.size());
                const SQLSMALLINT sqlType = length > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
                if (slot.CType != SQL_C_WCHAR || slot.SqlType != sqlType || slot.Text.size() < qMax<size_t>(length, 1)) {
                    // Room for longer values to come, so that a column's values share one binding.
                    slot.Text.resize(sqlType == SQL_WVARCHAR ? qBound<size_t>(64, length * 2, 4000) : length);
                    bind(SQL_C_WCHAR, sqlType, SQLULEN(slot.Text.size()), slot.Text.data(),
                         SQLLEN(slot.Text.size() * sizeof(SQLWCHAR)));
                }
                std::copy_n(text.utf16(), length, slot.Text.data());
                slot.Indicator = SQLLEN(length * sizeof(SQLWCHAR));
                break;
            }
            }
        }
    }

    SQLHDBC m_dbc;
    QString m_source;
    TTextApi m_api;
    TDriverFamily m_family;
    sqlite3* m_engine;
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
    TAdoOdbcCancel m_cancel;
    std::vector<TOdbcColumn> m_columns;
    std::optional<TAdoSessionZone> m_sessionZone; // for a result with instants
    // PostgreSQL's own when a locale gives none.
    static constexpr int kDefaultMoneyFractionDigits = 2;
    int m_moneyFractionDigits = kDefaultMoneyFractionDigits; // for a result with money
    bool m_done = false;
    qint64 m_rowsAffected = -1;
    SQLWCHAR m_buffer[8192];
    std::unique_ptr<TBlock> m_block;
    bool m_blockTried = false;
    std::u16string m_wide;
    QByteArray m_bytes;
    union TNumber {
        SQLBIGINT Int;
        double Real;
    };
    std::vector<TNumber> m_parameterNumbers;
    // A parameter of a prepared statement bound once: later runs copy their values into its
    // buffer and bind again only when the kind of value changes or outgrows the buffer. Each
    // binding goes through the driver manager and costs more than the value it carries.
    struct TKeptParameter {
        SQLSMALLINT CType = 0; // 0: not bound yet
        SQLSMALLINT SqlType = 0;
        std::vector<SQLWCHAR> Text;
        std::vector<char> Utf8;
        QByteArray Bytes;
        TNumber Number{};
        SQLLEN Indicator = 0;
    };
    std::vector<TKeptParameter> m_kept; // the bindings of ExecutePrepared

    // A text parameter kept as UTF-8: converted straight into the slot's buffer, which is bound
    // again only when the value outgrows it.
    template <typename Bind>
    void KeepUtf8Text(TKeptParameter& slot, const QString& text, const Bind& bind)
    {
        const size_t units = size_t(text.size());
        const size_t most = units * 3; // UTF-8 bytes a UTF-16 unit can become
        const SQLSMALLINT sqlType = units > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
        if (slot.CType != SQL_C_CHAR || slot.SqlType != sqlType || slot.Utf8.size() < qMax<size_t>(most, 1)) {
            // Room for longer values to come, so that a column's values share one binding.
            slot.Utf8.resize(sqlType == SQL_WVARCHAR ? qBound<size_t>(192, most * 2, 12000) : most);
            bind(SQL_C_CHAR, sqlType, SQLULEN(slot.Utf8.size()), slot.Utf8.data(), SQLLEN(slot.Utf8.size()));
        }
        slot.Indicator = SQLLEN(Utf16ToUtf8(reinterpret_cast<const char16_t*>(text.utf16()), units, slot.Utf8.data()));
    }

    std::vector<SQLLEN> m_indicators;
    std::vector<QString> m_parameterText;
    std::vector<QByteArray> m_parameterBytes;
};

class TOdbcConnection : public TAdoDriverConnection {
public:
    TOdbcConnection(SQLHDBC dbc, QString source, TTextApi api, TDriverFamily family, sqlite3* engine)
        : m_dbc(dbc), m_source(std::move(source)), m_api(api), m_family(family), m_engine(engine)
    {
    }
    ~TOdbcConnection() override { Close(); }

    void Close() override
    {
        if (m_dbc) {
            SQLDisconnect(m_dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        }
        m_dbc = SQL_NULL_HDBC;
    }

    std::unique_ptr<TAdoDriverStatement> CreateStatement() override
    {
        return std::make_unique<TOdbcStatement>(m_dbc, m_source, m_api, m_family, m_engine);
    }

    QString Property(const QString& name) override
    {
        auto is = [&](const char* key) { return name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0; };
        if (is("DBMS Name"))
            return Info(SQL_DBMS_NAME);
        if (is("DBMS Version"))
            return Info(SQL_DBMS_VER);
        if (is("Data Source") || is("Data Source Name"))
            return Info(SQL_DATA_SOURCE_NAME);
        if (is("User Name"))
            return Info(SQL_USER_NAME);
        if (is("Driver Name"))
            return Info(SQL_DRIVER_NAME);
        if (is("Current Catalog"))
            return CurrentCatalog();
        if (is("Search Pattern Escape"))
            return Info(SQL_SEARCH_PATTERN_ESCAPE);
        if (is("Schema Usage")) {
            SQLUINTEGER usage = 0;
            if (!SQL_SUCCEEDED(SQLGetInfo(m_dbc, SQL_SCHEMA_USAGE, &usage, sizeof usage, nullptr)))
                return QString();
            return QString::number(usage);
        }
        return QString();
    }

    bool HasCatalogFunctions() const override { return true; }

    QString DefaultDatabase() override { return CurrentCatalog(); }

    // The SQLite driver in manual-commit mode begins with a BEGIN of its own before the next
    // statement, which fails inside a transaction the engine already holds, and which could not
    // keep the locking a user typed (BEGIN IMMEDIATE). So on SQLite the transaction is the
    // engine's, run as statements, and the driver stays in autocommit, where it leaves the
    // engine's transaction alone.
    void BeginTransaction() override
    {
        if (m_family == TDriverFamily::Sqlite)
            ExecuteOrThrow(QStringLiteral("BEGIN"));
        else
            SetAutoCommit(false);
    }

    void Commit() override
    {
        if (m_family == TDriverFamily::Sqlite)
            ExecuteOrThrow(QStringLiteral("COMMIT"));
        else
            EndTransaction(SQL_COMMIT);
    }

    void Rollback() override
    {
        if (m_family == TDriverFamily::Sqlite)
            ExecuteOrThrow(QStringLiteral("ROLLBACK"));
        else
            EndTransaction(SQL_ROLLBACK);
    }

    void RunTransactionStatement(const TSqlTransactionStatement& statement) override
    {
        if (m_family == TDriverFamily::Sqlite) {
            ExecuteOrThrow(statement.Text);
            return;
        }
        switch (statement.Kind) {
        case TSqlTransactionKind::Begin:
            BeginTransaction();
            // The modes of BEGIN and START TRANSACTION are SET TRANSACTION's, which takes them
            // as the first statement of the transaction the driver begins for it.
            if (!statement.Options.isEmpty()) {
                try {
                    ExecuteOrThrow(QStringLiteral("SET TRANSACTION ") + statement.Options);
                } catch (const EAdoError&) {
                    try {
                        Rollback();
                    } catch (const EAdoError&) {
                    }
                    throw;
                }
            }
            return;
        case TSqlTransactionKind::Commit:
            Commit();
            return;
        case TSqlTransactionKind::Rollback:
            Rollback();
            return;
        case TSqlTransactionKind::None:
            break;
        }
    }
    bool SavepointBeginsTransaction() const override { return m_family == TDriverFamily::Sqlite; }
    bool EndsResultsBeingRead(TAdoTransactionStep step) const override
    {
        switch (m_family) {
        case TDriverFamily::Sqlite:
            // Its transactions are BEGIN, COMMIT and ROLLBACK statements, which leave a statement
            // being stepped as it is (turning autocommit off would have finished it).
            return false;
        case TDriverFamily::Postgres:
            // SQLEndTran's rollback closes every cursor of the connection (the next fetch is a
            // function sequence error); a commit keeps them.
            return step == TAdoTransactionStep::Rollback;
        case TDriverFamily::Other:
            break;
        }
        return true; // a driver not looked at: assume the worst
    }
    QString SourceName() const override { return m_source; }

private:
    QString Info(SQLUSMALLINT type) { return ConnectionText<SQLSMALLINT>(SQLGetInfoW, SQLGetInfo, type); }

    QString CurrentCatalog()
    {
        return ConnectionText<SQLINTEGER>(SQLGetConnectAttrW, SQLGetConnectAttr, SQL_ATTR_CURRENT_CATALOG);
    }

    // A text of the connection that the driver writes into a buffer, through the wide or the
    // narrow (UTF-8) API; empty when the driver does not tell it.
    template <typename Length, typename WideFunction, typename NarrowFunction, typename Key>
    QString ConnectionText(WideFunction wide, NarrowFunction narrow, Key key)
    {
        Length length = 0;
        if (m_api.Wide) {
            SQLWCHAR buffer[512] = {};
            if (!SQL_SUCCEEDED(wide(m_dbc, key, buffer, Length(sizeof buffer), &length)))
                return QString();
            return FromW(buffer);
        }
        SQLCHAR buffer[1024] = {};
        if (!SQL_SUCCEEDED(narrow(m_dbc, key, buffer, Length(sizeof buffer), &length)))
            return QString();
        return QString::fromUtf8(reinterpret_cast<const char*>(buffer));
    }

    void ExecuteOrThrow(const QString& sql)
    {
        const auto statement = CreateStatement();
        statement->Execute(sql, {});
        statement->Close();
    }

    void SetAutoCommit(bool on)
    {
        const SQLRETURN rc = SQLSetConnectAttrW(m_dbc, SQL_ATTR_AUTOCOMMIT,
                                                reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF),
                                                SQL_IS_UINTEGER);
        if (!SQL_SUCCEEDED(rc))
            ThrowDiagnostics(SQL_HANDLE_DBC, m_dbc, m_source, m_api);
    }

    void EndTransaction(SQLSMALLINT completion)
    {
        const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc, completion);
        if (!SQL_SUCCEEDED(rc)) {
            const TAdoErrorInfo error = Diagnostics(SQL_HANDLE_DBC, m_dbc, m_source, m_api);
            SetAutoCommit(true);
            throw EAdoError(error);
        }
        SetAutoCommit(true);
    }

    SQLHDBC m_dbc;
    QString m_source;
    TTextApi m_api;
    TDriverFamily m_family;
    sqlite3* m_engine; // the SQLite driver's own database, open as long as m_dbc is
};

// The completed string the driver hands back is never kept (it may hold the password).
SQLRETURN DriverConnect(SQLHDBC dbc, const QString& connectionString, TTextApi api)
{
    SQLRETURN rc;
    SQLSMALLINT completedLength = 0;
    if (api.Wide) {
        SQLWCHAR completed[1024];
        rc = SQLDriverConnectW(dbc, nullptr, const_cast<SQLWCHAR*>(W(connectionString)), SQL_NTS, completed,
                               SQLSMALLINT(std::size(completed)), &completedLength, SQL_DRIVER_NOPROMPT);
        std::fill(std::begin(completed), std::end(completed), SQLWCHAR(0));
    } else {
        QByteArray utf8 = connectionString.toUtf8();
        SQLCHAR completed[2048];
        rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(utf8.data()), SQL_NTS, completed,
                              SQLSMALLINT(sizeof completed), &completedLength, SQL_DRIVER_NOPROMPT);
        std::fill(std::begin(completed), std::end(completed), SQLCHAR(0));
        utf8.fill('\0');
    }
    return rc;
}

// An absent user or password goes as "": both drivers then keep what the data source says.
SQLRETURN ConnectByName(SQLHDBC dbc, const TAdoConnectionString& cs, TTextApi api)
{
    const QString dataSource = cs.OdbcDsn();
    const QString user = cs.UserName();
    const QString password = cs.Password();
    if (api.Wide)
        return SQLConnectW(dbc, const_cast<SQLWCHAR*>(W(dataSource)), SQL_NTS, const_cast<SQLWCHAR*>(W(user)),
                           SQL_NTS, const_cast<SQLWCHAR*>(W(password)), SQL_NTS);
    QByteArray name = dataSource.toUtf8();
    QByteArray userName = user.toUtf8();
    QByteArray secret = password.toUtf8();
    const SQLRETURN rc = SQLConnect(dbc, reinterpret_cast<SQLCHAR*>(name.data()), SQL_NTS,
                                    reinterpret_cast<SQLCHAR*>(userName.data()), SQL_NTS,
                                    reinterpret_cast<SQLCHAR*>(secret.data()), SQL_NTS);
    secret.fill('\0');
    return rc;
}

// One attempt to connect; the diagnostics on failure.
SQLHDBC TryConnect(const TAdoConnectionString& cs, const TDriverIdentity& identity, int timeoutSeconds,
                   const QString& source, TAdoErrorInfo& error)
{
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, Environment(), &dbc))) {
        error = Diagnostics(SQL_HANDLE_ENV, Environment(), source);
        return SQL_NULL_HDBC;
    }
    if (timeoutSeconds > 0)
        SQLSetConnectAttrW(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(timeoutSeconds)),
                           SQL_IS_UINTEGER);
    const SQLRETURN rc = ConnectsByName(cs) ? ConnectByName(dbc, cs, identity.Api)
                                            : DriverConnect(dbc, DriverConnectionString(cs, identity), identity.Api);
    if (SQL_SUCCEEDED(rc))
        return dbc;
    error = Diagnostics(SQL_HANDLE_DBC, dbc, source, identity.Api);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    return SQL_NULL_HDBC;
}

// Whether psqlODBC passes text values as UTF-8 through SQL_C_CHAR, both ways, unchanged. It
// does so only when the codeset of the locale it takes from the environment while connecting is
// UTF-8 (it converts to and from that codeset otherwise, and fails in the C locale), so this is
// asked of the connection itself: a parameter of Japanese text, a character outside the BMP and
// CP932-only ones, compared by the server with the same text built from code points, and that
// text read back. Anything else (an error, another answer) keeps UTF-16 for the connection.
bool PassesUtf8Values(SQLHDBC dbc)
{
    static constexpr char kSql[] =
        "SELECT CASE WHEN CAST(? AS text) = probe.t THEN 1 ELSE 0 END, probe.t FROM (SELECT chr(26085) || "
        "chr(134071) || chr(9312) || chr(12849) || chr(65374) AS t) AS probe";
    static constexpr char kText[] = "\xE6\x97\xA5\xF0\xA0\xAE\xB7\xE2\x91\xA0\xE3\x88\xB1\xEF\xBD\x9E"; // 日𠮷①㈱～
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt)))
        return false;
    char parameter[sizeof kText];
    std::memcpy(parameter, kText, sizeof kText);
    SQLLEN parameterLength = SQLLEN(sizeof kText - 1);
    SQLINTEGER same = 0;
    char back[64] = {};
    SQLLEN sameIndicator = 0, backLength = 0;
    const bool ok =
        SQL_SUCCEEDED(SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_WVARCHAR, SQLULEN(parameterLength),
                                       0, parameter, parameterLength, &parameterLength))
        && SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(kSql)), SQL_NTS))
        && SQL_SUCCEEDED(SQLFetch(stmt))
        && SQL_SUCCEEDED(SQLGetData(stmt, 1, SQL_C_SLONG, &same, 0, &sameIndicator))
        && SQL_SUCCEEDED(SQLGetData(stmt, 2, SQL_C_CHAR, back, sizeof back, &backLength));
    const bool utf8 = ok && same == 1 && backLength == SQLLEN(sizeof kText - 1)
                      && std::memcmp(back, kText, sizeof kText - 1) == 0;
    SQLFreeStmt(stmt, SQL_CLOSE);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return utf8;
}

} // namespace

std::unique_ptr<TAdoDriverConnection> OpenOdbcConnection(const TAdoConnectRequest& request)
{
    TAdoConnectionString cs(request.ConnectionString);
    const TDriverIdentity identity = IdentifyDriver(cs);
    const QString source = identity.Name.isEmpty() ? QStringLiteral("ODBC") : identity.Name;
    RefuseWhatTheDriverCannotGet(cs, identity);
    TAdoErrorInfo error;
    const TAdoSqliteOpenCapture opened;
    SQLHDBC dbc = TryConnect(cs, identity, request.TimeoutSeconds, source, error);
    // As a provider with its login prompt on, ask for what the driver still needs and retry.
    for (int attempt = 0; !dbc && request.LoginPrompt && attempt < 3 && IsCredentialsRefusal(error); ++attempt) {
        TAdoCredentialsRequest ask;
        ask.DataSource = cs.OdbcDsn().isEmpty() ? cs.OdbcDriver() : cs.OdbcDsn();
        ask.UserName = cs.UserName();
        ask.DriverMessage = error.Description;
        TAdoCredentials answer;
        if (!AskAdoCredentials(ask, answer))
            break;
        // The answer replaces whatever user and password the string gave, under the ODBC keys.
        TAdoConnectionString odbc = TAdoConnectionString::FromPairs(cs.OdbcPairs());
        for (const char* key : {"UID", "PWD"})
            odbc.Remove(QLatin1String(key));
        odbc.SetValue(QStringLiteral("UID"), answer.UserName);
        odbc.SetValue(QStringLiteral("PWD"), answer.Password);
        cs = odbc;
        dbc = TryConnect(cs, identity, request.TimeoutSeconds, source, error);
    }
    if (!dbc)
        throw EAdoError(error);
    TTextApi api = identity.Api;
    api.Utf8Values = identity.Family == TDriverFamily::Postgres && api.Wide && PassesUtf8Values(dbc);
    sqlite3* engine = identity.Family == TDriverFamily::Sqlite ? opened.Opened() : nullptr;
    return std::make_unique<TOdbcConnection>(dbc, source, api, identity.Family, engine);
}
