#pragma once
#include "platform/ado/AdoFilter.h"
#include "platform/ado/AdoRowWriter.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/ado/AdoDataSet.h"

// The rows of a dataset as the user browses and edits them (the data source between a result
// dataset and its grid): the filter, the current record, the edit buffer and the rows changed,
// inserted and deleted through it. The dataset's own rows are never copied: without a filter
// or a deletion a record is the dataset's row of the same number; otherwise an index of row
// numbers (8 bytes a row) says which rows show, in which order. Rows fetched later are
// filtered as they arrive.
//
// Editing works as ADO's updatable recordsets did for one-table results (AdoUpdateTarget.h):
// Edit, field assignment, Post (an UPDATE or INSERT with bound parameters), Cancel, Delete.
// A posted row then shows what the database stored, read back and read as the dataset reads its
// own rows (AdoRowWriter.h). A failing post raises the provider's error and leaves the record in
// its edit state. A view
// that is read-only (or a result that cannot be changed) refuses every change.

enum class TAdoDataSetState { Inactive, Browse, Edit, Insert };

class QIODevice;
class TAdoRecordView : public QObject {
    Q_OBJECT
public:
    explicit TAdoRecordView(QObject* parent = nullptr);
    ~TAdoRecordView() override;

    // Attaching an active dataset shows its rows; nullptr (or a closed dataset) detaches.
    // Rows edited through a previous dataset are forgotten.
    void SetDataSet(TAdoDataSet* dataSet);
    TAdoDataSet* DataSet() const { return m_dataSet; }
    bool Active() const;

    // Filter: ADO's filter text and whether it is in force. The text is compiled first, so an
    // invalid filter raises EVgError and leaves the view as it was. A pending edit is posted
    // before the rows change.
    QString Filter() const { return m_filterText; }
    bool Filtered() const { return m_filtered; }
    void SetFilter(const QString& text, bool filtered);

    // Records known now (fetched and passing the filter), 0-based.
    qint64 RowCount() const;
    // More rows can be read by FetchMore (a server cursor that has not reached its end).
    bool CanFetchMore() const;
    void FetchMore();
    // Fetches until the record exists or the rows end; true when it exists.
    bool EnsureRow(qint64 row);
    // Every record (filtered), or -1 while the end of a server cursor is unknown.
    qint64 RecordCount() const;

    // Values of a record as the grid shows them (the edit buffer for the record being edited).
    bool IsNull(qint64 row, int column) const;
    // A NULL read from the dataset that stands for a value the driver could not give; an edited
    // record holds what the user gave it.
    bool IsUnreadable(qint64 row, int column) const;
    QVariant Value(qint64 row, int column) const; // null QVariant for NULL
    // The value without loss (a row read from the dataset keeps its microseconds). An instant
    // the driver gave without its offset (a wall clock of the repeated hour when summer time
    // ends) is asked of the server by its row's key where the rows map onto one keyed table,
    // once; elsewhere it stays without one (AdoIsInstantWithoutOffset tells).
    TExactValue ExactValue(qint64 row, int column) const;
    // ExactValue without asking the server: an instant the driver gave without its offset stays
    // the wall clock it is.
    TExactValue ExactValueAsRead(qint64 row, int column) const;
    QString Text(qint64 row, int column) const;   // the field's AsString form
    QByteArray Bytes(qint64 row, int column) const;
    // The bytes of Bytes, straight from the stored row where it can be (no copy of the value).
    TSharedBytes SharedBytes(qint64 row, int column) const;
    int FieldCount() const;
    const TAdoFieldDef& FieldDef(int column) const;

    // The current record (-1 when there is none). Moving away from an edited record posts it.
    qint64 CurrentRow() const { return m_current; }
    void SetCurrentRow(qint64 row);
    qint64 RecNo() const { return m_current + 1; }
    void First();
    void Prior();
    void Next();
    void Last();

    // Editing.
    TAdoDataSetState State() const;
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return m_readOnly; }
    // The rows can be changed: not read-only, and the result maps onto one keyed table.
    bool CanModify() const;
    void Edit();
    // A new empty record before the current one (at the end when there is none).
    void Insert();
    // A new empty record after the last one.
    void Append();
    void SetFieldValue(int column, const QVariant& value);
    void Post();
    void Cancel();
    // Deletes the current record (from the table and from the view).
    void Delete();
    // Posts a pending edit or insert (ADO's CheckBrowseMode).
    void CheckBrowseMode();

signals:
    // Everything may have changed (attach, detach, filter).
    void RowsReset();
    // Records first..last (inclusive) were added at the end as rows arrived.
    void RowsAppended(qint64 first, qint64 last);
    void RowInserted(qint64 row);
    void RowRemoved(qint64 row);
    void RowChanged(qint64 row);
    void CurrentChanged(qint64 row);
    void StateChanged();

private:
    // A row posted through the view (a dataset row changed, or a row inserted): its values and
    // key now; the row of m_posted that holds it as the database stored it, read back after the
    // post (-1 when it could not be); and, for a dataset row not read back, the fields posts
    // wrote (the others still hold what the dataset read, exactly as it read them).
    struct TPostedRow {
        QVariantList Values;
        TAdoRowKey Key;
        qint64 PostedRow = -1;
        QList<int> WrittenFields;
    };
    // Where a record's cell is read from: as the driver gave it, in the dataset's row or in the
    // row read back after a post, or as typed (the record is being edited, or a post wrote the
    // field and could not read it back).
    enum class TCellFrom { DataSet, Posted, Typed };
    struct TCellSource {
        TCellFrom From;
        qint64 Row; // of the dataset or of m_posted
    };
    TCellSource CellSource(qint64 row, int column) const;
    // A cell as stored, read by fromDataSet or fromPosted with the row of its source; nothing for
    // a cell that holds what was typed.
    template <typename FromDataSet, typename FromPosted>
    auto StoredCell(qint64 row, int column, FromDataSet fromDataSet, FromPosted fromPosted) const
        -> std::optional<decltype(fromDataSet(qint64()))>;
    // A record's source: a dataset row (>= 0) or an inserted row (-1 - its number).
    qint64 SourceOf(qint64 row) const;
    // The posted row of a source; nullptr for a dataset row no post changed.
    const TPostedRow* PostedOf(qint64 source) const;
    // Keeps what a post wrote to the row of this source.
    void KeepPosted(qint64 source, TAdoStoredRow stored, const QList<int>& writtenFields);
    bool Indexed() const { return m_index.has_value(); }
    void BuildIndex();
    void Synchronise();
    void ScanNewRows();
    bool Accepts(qint64 source) const;
    QVariant SourceValue(qint64 source, int column) const;
    QVariantList SourceValues(qint64 source) const;
    // The key of a source as the table holds it (for a row read, the values as the driver gave
    // them; for a row written, as the server took them).
    TAdoRowKey SourceKey(qint64 source) const;
    void RequireModify() const;
    QVariant FormSample(int column) const;
    const TAdoRowWriter& Writer() const;
    // The writer of the result's base table, whether or not the view is read-only; nullptr for
    // a result that maps onto no one keyed table.
    const TAdoRowWriter* TargetWriter() const;
    TExactValue ResolvedInstant(qint64 source, int column, const TExactValue& wallClock) const;
    void ResetRows();
    void SetCurrentQuiet(qint64 row);
    bool Editing(qint64 row) const;
    void InsertAt(bool atEnd);
    // The connection's transaction: what the view changed since it began is kept aside, to be
    // put back by a rollback.
    void FollowTransactions();
    void PutBackRowsOfTheTransaction();

    QPointer<TAdoDataSet> m_dataSet;
    bool m_readOnly = false;
    QString m_filterText;
    bool m_filtered = false;
    TAdoFilter m_filter;

    std::optional<std::vector<qint64>> m_index; // records -> sources, when not the identity
    qint64 m_scanned = 0;                       // dataset rows looked at so far
    qint64 m_identityCount = 0;                 // records shown while there is no index
    qint64 m_current = -1;

    std::unordered_map<qint64, TPostedRow> m_changedRows; // dataset row -> the row after posts
    std::vector<TPostedRow> m_insertedRows;
    // Rows read back after posts, in the dataset's columns, read as the dataset's rows are.
    std::shared_ptr<TAdoRowStore> m_posted;
    std::unordered_set<qint64> m_deletedSources;

    // The rows changed, inserted and deleted through the view as they were when the
    // connection's transaction began (nothing while none is open).
    struct TChangesBeforeTransaction {
        std::unordered_map<qint64, TPostedRow> ChangedRows;
        std::vector<TPostedRow> InsertedRows;
        std::unordered_set<qint64> DeletedSources;
    };
    std::optional<TChangesBeforeTransaction> m_beforeTransaction;
    QList<QMetaObject::Connection> m_transactionLinks;

    TAdoDataSetState m_state = TAdoDataSetState::Inactive;
    QVariantList m_original; // the edited record as it was read
    TAdoRowKey m_originalKey; // its key as stored
    QVariantList m_buffer;   // the edited record now
    QList<int> m_changedFields;

    mutable bool m_targetResolved = false;
    mutable std::unique_ptr<TAdoRowWriter> m_writer;
    // Instants of dataset rows asked of the server: (source, column) -> the instant, or nothing
    // when the server could not tell.
    mutable std::map<std::pair<qint64, int>, std::optional<TExactValue>> m_resolvedInstants;
};
