#pragma once
#include "Common/SharedBytes.h"
#include "platform/ado/AdoField.h"
#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// A dataset that opens a statement's rowset, as ADO's dataset (TBetterADODataSet) did: cursor
// location client (every row fetched into compact per-column storage, record count known) or
// server (rows fetched in blocks as the cursor needs them and kept, so prior, bookmarks and last
// work; record count unknown until the end), asynchronous execution and fetch on the
// connection's worker (completion through the connection's ExecuteComplete, then FetchProgress
// and FetchComplete here, all queued to the dataset's thread), initial fetch size and background
// fetch step, maximum records, command timeout (enforced by the layer), cancel that always gives
// control back, the executing and fetching states, navigation (BOF/EOF, first/next/prior/last,
// RecNo, RecordCount, bookmarks), fields, and describing a statement's columns without running
// it. The command text reaches the driver as written (no parameter parsing).
//
// Editing and the filter are not part of this class yet; rows are read-only.

class QIODevice;
class TAdoConnection;
class TAdoDriverConnection;
class TAdoDriverStatement;
class TAdoRowStore;
struct TAdoOpenRun;

using TAdoBookmark = qint64; // a row's position; -1 is no bookmark

class TAdoDataSet : public QObject {
    Q_OBJECT
public:
    explicit TAdoDataSet(QObject* parent = nullptr);
    // Closes (cancelling a running open or fetch, without waiting for it).
    ~TAdoDataSet() override;

    TAdoConnection* Connection() const { return m_connection; }
    // Changing the connection closes the dataset.
    void SetConnection(TAdoConnection* connection);

    QString CommandText() const { return m_commandText; }
    void SetCommandText(const QString& text) { m_commandText = text; }

    // Where Open gets the statement that it executes with the command text: by default a
    // statement of the driver; schema rowsets (AdoSchema.h) give one that reads the catalog.
    using TStatementSource = std::function<std::unique_ptr<TAdoDriverStatement>(TAdoDriverConnection&)>;
    void SetStatementSource(TStatementSource source) { m_statementSource = std::move(source); }
    // True while the dataset opens a catalog rowset rather than a statement of its own.
    bool ReadsCatalog() const { return bool(m_statementSource); }

    TAdoCursorLocation CursorLocation() const { return m_cursorLocation; }
    void SetCursorLocation(TAdoCursorLocation location) { m_cursorLocation = location; }
    // ForwardOnly with a server cursor: rows are let go as the cursor moves on (Next), so a
    // rowset of any size is read in the memory of a fetch block; moving back raises EAdoError.
    TAdoCursorType CursorType() const { return m_cursorType; }
    void SetCursorType(TAdoCursorType type) { m_cursorType = type; }

    TAdoExecuteOptions ExecuteOptions() const { return m_executeOptions; }
    void SetExecuteOptions(TAdoExecuteOptions options) { m_executeOptions = options; }

    // 0 = no limit. Rows beyond it are not fetched.
    int MaxRecords() const { return m_maxRecords; }
    void SetMaxRecords(int rows) { m_maxRecords = rows; }
    // Seconds for the statement's execution (0 = no limit). Default 30.
    int CommandTimeout() const { return m_commandTimeout; }
    void SetCommandTimeout(int seconds) { m_commandTimeout = seconds; }

    // Rows fetched before the open completes (default 1), and rows per fetch step after it
    // (default 20): each step of an asynchronous fetch reports FetchProgress.
    int InitialFetchSize() const { return m_initialFetchSize; }
    void SetInitialFetchSize(int rows) { m_initialFetchSize = rows < 1 ? 1 : rows; }
    int BackgroundFetchSize() const { return m_backgroundFetchSize; }
    void SetBackgroundFetchSize(int rows) { m_backgroundFetchSize = rows < 1 ? 1 : rows; }
    // For a forward-only cursor read straight through (a table export): while the rows of one
    // step are used, the connection's worker fetches the next step, so that the driver and
    // the reader work at the same time. One step at most is on its way and no more than two
    // steps of rows are held. A step is BackgroundFetchSize rows, fewer when the rows read so
    // far are long, so that a step stays within a few MiB. Off by default.
    bool FetchAhead() const { return m_fetchAhead; }
    void SetFetchAhead(bool on) { m_fetchAhead = on; }

    // Parameter parsing is always off: ':' and '?' reach the driver as written. Kept so that
    // callers can say so.
    bool ParamCheck() const { return false; }
    void SetParamCheck(bool) {}

    // Opens the command text. Synchronous: on the calling thread; the dataset is open (or
    // EAdoError was raised, after the connection's ExecuteComplete reported the error) when it
    // returns. With eoAsyncExecute: returns at once; the dataset becomes open when the
    // statement has run and its first rows are in, just before ExecuteComplete arrives; errors
    // arrive only through ExecuteComplete. Raises EAdoError when there is no open connection.
    // A statement that returns no rowset leaves the dataset closed; ExecuteComplete then carries
    // its records affected.
    void Open();
    // Cancels a running open or fetch and drops the rows; returns at once, never waiting for the
    // driver: a run still on the connection's worker stops there by itself, and a statement the
    // driver cannot take back now (another statement of the connection holds it) is let go by
    // the worker behind that statement. Safe when closed.
    void Close();
    // Open: the rowset is there (it may still be fetching).
    bool Active() const { return m_active; }

    // Describes the command text's columns without running it or fetching rows (prepare and
    // describe). The dataset stays closed. Raises EAdoError.
    void UpdateFieldDefs();
    const std::vector<TAdoFieldDef>& FieldDefs() const { return m_fieldDefs; }
    // The same on the connection's worker, behind whatever runs there: returns at once, and
    // FieldDefsDescribed follows on this dataset's thread with FieldDefs() filled (or the
    // error). A later call, or Close, supersedes one still on its way. Raises EAdoError when
    // there is no open connection.
    void UpdateFieldDefsAsync();

    // The statement is running (on the worker or the calling thread).
    bool IsExecuting() const;
    // Rows are still being fetched in the background.
    bool IsFetching() const;
    // Stops a running statement or background fetch (SQLCancel / sqlite3_interrupt and the
    // layer's own flag); returns at once. Rows fetched so far stay. Does nothing when idle.
    void Cancel();

    // Fields of the open rowset, in column order.
    int FieldCount() const { return int(m_fields.size()); }
    TAdoField* Fields(int index) const;
    // The field named so (letter case ignored), or nullptr.
    TAdoField* FindField(const QString& name) const;
    // As FindField, raising EVgError when there is none.
    TAdoField* FieldByName(const QString& name) const;
    QStringList FieldNames() const;

    // Navigation, as in ADO's datasets: after Open and First the first record is current and
    // Bof is set; Next past the last record sets Eof and stays on the last record; an empty
    // rowset has both set. A server cursor fetches as it moves; Last fetches to the end.
    // While another statement of the connection holds the driver, a move waits for its rows
    // with the window's events processed (WaitingForDriver); a dataset closed or freed by one of
    // them ends the move with EAdoError (HY008), raised without touching the dataset again.
    void First();
    void Next();
    void Prior();
    void Last();
    // Moves by a number of records; returns how far it moved.
    qint64 MoveBy(qint64 distance);
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    bool IsEmpty() const;
    // 1-based number of the current record; 0 when there is none.
    qint64 RecNo() const;
    // Makes the record with that 1-based number current (fetching as needed); false when there
    // is no such record.
    bool SetRecNo(qint64 recNo);
    // Client cursor: rows in the rowset (the count so far while a background fetch runs).
    // Server cursor: -1 until every row was fetched.
    qint64 RecordCount() const;
    // Every row has been fetched (the rowset's end is known).
    bool FetchedAll() const;
    // Reads every row not read yet (a server cursor's rest, or the end of a background fetch),
    // the current record staying where it is. progress, when given, hears the rows read so far
    // after each step and stops the reading by returning false. True when every row is in.
    // Raises EAdoError when a fetch fails.
    bool ReadRest(const std::function<bool(qint64 rowsRead)>& progress = {});

    // Bookmarks: every rowset of the layer keeps its fetched rows, so both cursors support them.
    bool SupportsBookmarks() const { return m_active; }
    TAdoBookmark GetBookmark() const;
    bool BookmarkValid(TAdoBookmark bookmark) const;
    void GotoBookmark(TAdoBookmark bookmark);

    // The steps the executor runs after an asynchronous fetch: move the cursor to the first or
    // last record, then re-synchronise (recompute BOF/EOF and the record count from the rows
    // fetched, and tell views through Resynced).
    void MoveFirst() { First(); }
    void MoveLast() { Last(); }
    void Resync();

    // Random access for views (the grid model) without moving the cursor. Rows are 0-based and
    // below FetchedRowCount(); EnsureFetched fetches a server cursor's rows up to a row. While
    // another statement of the connection runs, it returns at once and the rows follow when
    // that statement has ended (Resynced). Navigation (Next, Last ...) waits for them instead,
    // with events processed meanwhile.
    qint64 FetchedRowCount() const;
    bool EnsureFetched(qint64 row);
    // A move waits for rows behind another statement, with the window's events going on: the
    // dataset's owner lets nothing free it meanwhile (closing its document, running it again)
    // and does that once DriverWaitEnded has come.
    bool WaitingForDriver() const { return m_driverWaits > 0; }
    bool IsNullAt(qint64 row, int column) const;
    // A NULL that stands for a value the driver could not give (TAdoRowStore::SetUnreadable).
    bool IsUnreadableAt(qint64 row, int column) const;
    QString TextAt(qint64 row, int column) const;      // the field's AsString
    QVariant ValueAt(qint64 row, int column) const;
    TExactValue ExactValueAt(qint64 row, int column) const;
    QByteArray BytesAt(qint64 row, int column) const;
    // BytesAt without a copy where it can: the rows stay in memory as long as the bytes are kept.
    TSharedBytes SharedBytesAt(qint64 row, int column) const;

signals:
    // A background fetch step finished: rows fetched so far. MaxProgress is the max-records
    // limit, or 0 when unknown.
    void FetchProgress(int progress, int maxProgress);
    // The background fetch ended (all rows in, cancelled, or failed).
    void FetchComplete(TAdoEventStatus status, const TAdoErrorInfo& error);
    void AfterOpen();
    void AfterClose();
    void FieldDefsDescribed(TAdoEventStatus status, const TAdoErrorInfo& error);
    void Resynced();
    // No move waits for the driver any more; delivered through the event loop, so the move and
    // its callers have returned by then (or another wait has begun).
    void DriverWaitEnded();

private:
    friend class TAdoField;
    friend class TAdoConnection;
    friend struct TAdoOpenRun;
    void RequireCurrentRecord() const;
    bool ForwardOnly() const;
    void RequireKept(qint64 row) const;
    void BuildFields(const std::vector<TAdoFieldDef>& defs);
    void ClearState();
    void SetCurrent(qint64 row);
    void OnOpened(quint64 generation, const std::vector<TAdoFieldDef>& defs);
    void OnFetchProgress(quint64 generation);
    void OnFetchDone(quint64 generation, TAdoEventStatus status, const TAdoErrorInfo& error);
    qint64 CurrentRow() const { return m_current; }
    // Runs the statement again, synchronously, with the same settings: the rows now replace the
    // ones shown, without AfterClose (views stay attached and take the rows at AfterOpen). A
    // failure leaves the dataset closed (AfterClose) and raises EAdoError.
    void ReadAgain();
    // Fetch steps asked for on the dataset's own thread (the UI thread). Another statement of
    // the connection may hold the driver for as long as it runs: the step then goes to the
    // connection's worker, behind that statement, and the thread either goes on at once (the
    // rows arrive later and Resynced tells views) or waits with its events processed.
    enum class TBusyDriver { Defer, Wait };
    bool FetchThrough(qint64 row, TBusyDriver whenBusy);
    bool FetchStepHere(int rows, TBusyDriver whenBusy); // false: the step went to the worker (Defer)
    void WaitForWorkerFetch(const std::shared_ptr<TAdoOpenRun>& run);
    void EndDriverWait();
    // tellDataSet: when done, Resynced is emitted and an error left untaken is raised;
    // without it (a step fetched ahead) the reader that reaches the missing rows takes it.
    void PostWorkerFetch(int rows, bool tellDataSet = true);
    void PostFetchAhead();
    int FetchAheadStepRows() const;
    void OnWorkerFetchDone(quint64 generation);

    QPointer<TAdoConnection> m_connection;
    QString m_commandText;
    TStatementSource m_statementSource;
    TAdoCursorLocation m_cursorLocation = TAdoCursorLocation::Client;
    TAdoCursorType m_cursorType = TAdoCursorType::Static;
    TAdoExecuteOptions m_executeOptions = eoNone;
    int m_maxRecords = 0;
    int m_commandTimeout = kAdoDefaultCommandTimeoutSeconds;
    int m_initialFetchSize = 1;
    int m_backgroundFetchSize = 20;
    bool m_fetchAhead = false;

    bool m_active = false;
    // Rows were or may be read while a transaction of the connection was open: they may show
    // what a rollback undoes (the connection sets and clears it).
    bool m_readInTransaction = false;
    bool m_bof = true;
    bool m_eof = true;
    qint64 m_current = -1;
    quint64 m_generation = 0;
    quint64 m_describeGeneration = 0;
    int m_driverWaits = 0; // moves waiting for the driver, nested in one another's events
    std::vector<TAdoFieldDef> m_fieldDefs;
    std::vector<std::unique_ptr<TAdoField>> m_fields;
    std::shared_ptr<TAdoOpenRun> m_run; // statement, rows and worker state of the open rowset
};

// The name the result documents use for their dataset.
using TBetterADODataSet = TAdoDataSet;
