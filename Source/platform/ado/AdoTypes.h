#pragma once
#include <QMetaType>
#include <QString>

// The small value types shared by the data-access layer: cursor locations and types, execute
// options, event statuses, field types and their classes, and the error record the layer's
// events and exceptions carry. They keep ADO's vocabulary so that the callers read as the
// system was designed.

// How long a statement may run before it is stopped, unless its command or dataset says otherwise.
constexpr int kAdoDefaultCommandTimeoutSeconds = 30;

// Where the rows of a result live. Client: every row is fetched into the dataset (record count
// known). Server: rows are fetched in blocks as the cursor needs them and kept once fetched.
enum class TAdoCursorLocation { Client, Server };

// Kept for the callers that set it; the layer's cursors are read-only snapshots of what was
// fetched, so static and keyset behave alike.
enum class TAdoCursorType { Unspecified, ForwardOnly, Keyset, Dynamic, Static };

// Execute options (a set). AsyncExecute runs the statement on the connection's worker thread;
// AsyncFetch / AsyncFetchNonBlocking fetch the rest of a client-cursor result there after the
// first rows; ExecuteNoRecords discards any rowset.
enum TAdoExecuteOption : unsigned {
    eoNone = 0,
    eoAsyncExecute = 0x1,
    eoAsyncFetch = 0x2,
    eoAsyncFetchNonBlocking = 0x4,
    eoExecuteNoRecords = 0x8,
};
using TAdoExecuteOptions = unsigned;

// The steps of a connection's transaction.
enum class TAdoTransactionStep { Begin, Commit, Rollback };

// Outcome carried by the completion and fetch-complete events.
enum class TAdoEventStatus { OK, ErrorsOccurred, Cancelled, Unknown };

// A field's data type, as ADO's dataset reported it from the provider's column type.
enum class TAdoFieldType {
    Unknown,
    String,      // variable-length character string
    FixedChar,   // fixed-length character string
    WideString,  // variable-length wide string
    Guid,
    Smallint,
    Integer,
    Word,        // unsigned small integer
    Largeint,    // 64-bit integer
    AutoInc,
    Boolean,
    Float,
    Currency,
    BCD,
    FMTBcd,
    Date,
    Time,
    DateTime,
    TimeStamp,
    Memo,        // long text
    WideMemo,
    Blob,        // long binary
    Bytes,       // fixed binary
    VarBytes,    // variable binary
};

// The coarse kind of a field that grids, exports and the BLOB commands decide on.
enum class TAdoFieldClass { Text, Memo, Number, Date, Boolean, Blob, Other };

TAdoFieldClass AdoFieldClassOf(TAdoFieldType type);

// One error as ODBC or SQLite reported it: the source is the driver's name (or "SQLite"),
// the description the driver's message, the state the five-character SQLSTATE.
struct TAdoErrorInfo {
    QString Source;
    QString Description;
    QString SqlState;
    int NativeError = 0;

    bool IsEmpty() const { return Description.isEmpty() && SqlState.isEmpty(); }
};

Q_DECLARE_METATYPE(TAdoErrorInfo)
Q_DECLARE_METATYPE(TAdoEventStatus)
