#pragma once
#include "platform/ado/AdoField.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

class TAdoDataSet;
class TAdoRecordView;

// The rows an export writes, walked once from the first to the last: field definitions, and
// the current row's values in the layer's text form.
class TExportRows {
public:
    virtual ~TExportRows() = default;
    virtual int FieldCount() const = 0;
    virtual const TAdoFieldDef& FieldDef(int column) const = 0;
    // Moves to the next row (the first one on the first call); false past the last.
    virtual bool Next() = 0;
    virtual bool IsNull(int column) const = 0;
    // A NULL that stands for a value the driver could not give.
    virtual bool IsUnreadable(int column) const = 0;
    virtual QString Text(int column) const = 0;
    virtual QByteArray Bytes(int column) const = 0;
    // The value in its own type (a number, a Boolean, a date ...); a null QVariant for NULL.
    virtual QVariant Value(int column) const = 0;
    // The value without loss: what an export writes (Common/ExactValue.h).
    virtual TExactValue Exact(int column) const = 0;
    // Exact without asking the server which instant a wall clock the driver gave without its
    // offset is: for a file that holds the wall clock alone (a workbook has no time zones), which
    // must still tell the wall clocks that name two instants.
    virtual TExactValue ExactAsRead(int column) const { return Exact(column); }
    // Rows in all, or -1 when not known without reading them.
    virtual qint64 KnownRowCount() const = 0;
};

// The rows a result pane shows: its filter, posted edits, inserted and deleted rows, in the
// grid's order. A pending edit is posted first; the grid's current row is not moved. Every
// row of a server cursor is fetched first, as the count needs the end.
class TRecordViewRows : public TExportRows {
public:
    explicit TRecordViewRows(TAdoRecordView& view);
    int FieldCount() const override;
    const TAdoFieldDef& FieldDef(int column) const override;
    bool Next() override;
    bool IsNull(int column) const override;
    bool IsUnreadable(int column) const override;
    QString Text(int column) const override;
    QByteArray Bytes(int column) const override;
    QVariant Value(int column) const override;
    TExactValue Exact(int column) const override;
    TExactValue ExactAsRead(int column) const override;
    qint64 KnownRowCount() const override;

private:
    TAdoRecordView& m_view;
    qint64 m_row = -1;
};

// An open dataset read forward from its first row (a forward-only server cursor keeps only the
// rows of its current fetch block).
class TDataSetRows : public TExportRows {
public:
    TDataSetRows(TAdoDataSet& dataSet, qint64 knownRowCount);
    int FieldCount() const override;
    const TAdoFieldDef& FieldDef(int column) const override;
    bool Next() override;
    bool IsNull(int column) const override;
    bool IsUnreadable(int column) const override;
    QString Text(int column) const override;
    QByteArray Bytes(int column) const override;
    QVariant Value(int column) const override;
    TExactValue Exact(int column) const override;
    qint64 KnownRowCount() const override { return m_knownRowCount; }

private:
    TAdoDataSet& m_dataSet;
    qint64 m_knownRowCount;
    bool m_started = false;
};
