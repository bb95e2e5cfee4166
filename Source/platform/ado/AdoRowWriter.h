#pragma once
#include "platform/ado/AdoField.h"
#include "platform/ado/AdoUpdateTarget.h"

#include <QVariant>
#include <QVariantList>
#include <vector>

// The statements that carry a result row's edits to its base table: UPDATE of the changed
// columns, INSERT, DELETE, each locating the row by its key and binding every value as a
// parameter. Each raises EAdoError (the provider's error) or EVgError when the row is not
// there any more, and changes nothing else.

class TAdoConnection;

class TAdoRowWriter {
public:
    TAdoRowWriter(TAdoConnection& connection, TAdoUpdateTarget target, std::vector<TAdoFieldDef> fields)
        : m_connection(connection), m_target(std::move(target)), m_fields(std::move(fields))
    {
    }

    const TAdoUpdateTarget& Target() const { return m_target; }

    // original: the row as it was read (its key is taken from it); values: the row now;
    // changed: the fields to write.
    void Update(const QVariantList& original, const QVariantList& values, const QList<int>& changed);
    // Inserts the assigned fields; returns the row as stored (defaults and generated keys
    // filled in where the server says so, else the values given).
    QVariantList Insert(const QVariantList& values, const QList<int>& assigned);
    void Delete(const QVariantList& original);

    // A value in the form its field holds (text typed into a grid becomes a number, a Boolean
    // or a date-time for fields of those kinds). Raises EVgError for text that does not fit.
    QVariant TypedValue(int field, const QVariant& value) const;
    // The same for a field of any table.
    static QVariant TypedFieldValue(const TAdoFieldDef& def, const QVariant& value);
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
    QString KeyCondition(const QVariantList& original, QVariantList& parameters) const;
    int Run(const QString& sql, const QVariantList& parameters);

    TAdoConnection& m_connection;
    TAdoUpdateTarget m_target;
    std::vector<TAdoFieldDef> m_fields;
};
