#pragma once
#include "Common/ExactValue.h"
#include "platform/ado/AdoField.h"
#include "platform/ado/AdoRowStore.h"
#include "platform/ado/AdoUpdateTarget.h"

#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>
#include <vector>

// The statements that carry a result row's edits to its base table: UPDATE of the changed
// columns, INSERT, DELETE, each locating the row by its key and binding every value as a
// parameter. Each raises EAdoError (the provider's error) or EVgError when the row is not
// there any more, and changes nothing else. Each changes exactly one row or nothing, what its
// triggers did included: one whose key names several rows (a parent table's key, which its
// child tables' rows share on PostgreSQL), or that a trigger kept from its row (a BEFORE
// trigger's NULL, SQLite's RAISE(IGNORE)), is undone, within the user's transaction when one
// is open, and raises EVgError saying so.
//
// A row written comes back as the database stored it (rounded to its column, padded, set by a
// default or a trigger), read by the driver as the result's own rows are (TAdoStoredRow::Cells).
//
// A row is located by the values its key holds as stored, never as shown: each bound as the
// kind of value it is stored as, so that a change reaches that row or none. Where the driver
// cannot give a key value exactly (the SQLite ODBC driver's 15-digit reals, a column of its
// without a declared type, an instant without its offset, a date without its era where the
// table holds that day in both eras), the row cannot be told from its near twins: the change is
// refused before anything is written. A money key is the amount read, whatever money format
// the session has taken since (AdoMoneySql).

class TAdoConnection;
struct TAdoChange;

// The stored values of a row's key fields, in the order of the target's KeyFields.
using TAdoRowKey = std::vector<TExactValue>;

// A row as the server stored it: its values, and its key.
struct TAdoStoredRow {
    QVariantList Values;
    TAdoRowKey Key;
    // The row as a read of the result gives it: row 0 of this store, in the result's columns, to
    // be read (AdoCellValue) with the result's field types. Nothing when it could not be read
    // back: Values and Key then hold what was written.
    std::shared_ptr<const TAdoRowStore> Cells;
};

class TAdoRowWriter {
public:
    TAdoRowWriter(TAdoConnection& connection, TAdoUpdateTarget target, std::vector<TAdoFieldDef> fields)
        : m_connection(connection), m_target(std::move(target)), m_fields(std::move(fields))
    {
    }

    const TAdoUpdateTarget& Target() const { return m_target; }

    // Raises EVgError, saying why, when a value of the key cannot locate its row exactly. A key
    // date without its era is looked up in the table (EAdoError for a failing read).
    void RequireExactKey(const TAdoRowKey& key) const;
    // key: the row's key as stored; values: the row now; changed: the fields to write. Returns
    // the row as stored after the change.
    TAdoStoredRow Update(const TAdoRowKey& key, const QVariantList& values, const QList<int>& changed);
    // Inserts the assigned fields; returns the row as stored (defaults, generated keys and what
    // triggers set filled in).
    TAdoStoredRow Insert(const QVariantList& values, const QList<int>& assigned);
    void Delete(const TAdoRowKey& key);

    // The instant a field of instants holds in the row of this key, as wallClock (the session's
    // wall clock the driver gave without an offset, PostgreSQL only) with its offset from UTC,
    // asked of the server: the wall clock alone cannot say which of the two instants of a
    // repeated hour it is. Nothing when the key cannot locate the row exactly, the row is gone,
    // or it holds an instant the session's zone does not show as wallClock (changed since it
    // was read); raises EAdoError for a failing read.
    std::optional<TExactValue> ResolveInstant(int field, const TAdoRowKey& key, const TExactValue& wallClock) const;

    // A value in the form its field holds (text typed into a grid becomes a number, a Boolean
    // or a date-time for fields of those kinds). Raises EVgError for text that does not fit,
    // and for a value the database would not keep (NaN, which SQLite stores as NULL).
    QVariant TypedValue(int field, const QVariant& value) const;
    // The same for a field of any table (whatever the database keeps). An instant with its
    // offset from UTC ("2024-02-29 10:20:30.123456+09", "...T...Z", "...+09:18:59") and a date
    // or date-time before the common era ("0044-03-15 17:53:28+05:53:28 BC", "0044/03/15 BC")
    // stay the text they are, for the server to read; so does a number for a fixed-point
    // currency (PostgreSQL's money, a currency with a precision), as a plain decimal ("1e+06"
    // becomes "1000000").
    static QVariant TypedFieldValue(const TAdoFieldDef& def, const QVariant& value);
    // Raises EVgError when the typed value is a NaN and the database stores NaN as NULL
    // (`nanBecomesNull`: SQLite), so that no value is lost without a word.
    static void RefuseLostNaN(const TAdoFieldDef& def, const QVariant& typed, bool nanBecomesNull);
    // The typed value as the row keeps it: a date, time or date-time of a column that holds
    // its values as text (`sample`: the field's value in this row before the edit, or in
    // another row) becomes text in that same form, so the column keeps one form.
    QVariant StoredValue(int field, const QVariant& value, const QVariant& sample) const;
    // The value (typed, or text that StoredValue made) in the form the server takes as a
    // parameter.
    QVariant BindValue(int field, const QVariant& value) const;

private:
    QVariant KeptValue(int field, const QVariant& value) const;
    QString TableName() const;
    // The "?" of a field's value in a statement, as the server must read it (AdoMoneySql).
    QString Marker(int field) const;
    // The condition that locates the row of the key, with its parameters; KeyCondition first
    // requires that the key locate it exactly.
    QString KeyCondition(const TAdoRowKey& key, QVariantList& parameters) const;
    QString KeyTerms(const TAdoRowKey& key, QVariantList& parameters) const;
    void RequireKnownEras(const TAdoRowKey& key) const;
    // The same for a key that needs no check: values the program bound, which are exact.
    QString LocateCondition(const TAdoRowKey& key, QVariantList& parameters) const;
    QVariant KeyParameter(const TExactValue& value) const;
    TAdoRowKey KeyOfValues(const QVariantList& values) const;
    // Runs an INSERT, UPDATE or DELETE that must change exactly one row: any other count undoes
    // it (RequireOneRow then says so). A statement that writes a row (writtenKey: its key as
    // written, null values where the server assigns them) reads it back as stored, by RETURNING
    // or a query of its own (TAdoReadBack). Raises EAdoError.
    TAdoChange RunChange(const QString& sql, const QVariantList& parameters,
                         const std::optional<TAdoRowKey>& writtenKey);
    // The row a change read back, as stored; nothing when it read none back.
    std::optional<TAdoStoredRow> ReadBackRow(const TAdoChange& change) const;

    TAdoConnection& m_connection;
    TAdoUpdateTarget m_target;
    std::vector<TAdoFieldDef> m_fields;
};
