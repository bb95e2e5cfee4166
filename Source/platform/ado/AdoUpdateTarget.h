#pragma once
#include "platform/ado/AdoField.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Where the edits of a result go. A result can be changed only when its statement is a plain
// SELECT of one base table (no join, grouping, DISTINCT or set operation), every result column
// is a column of that table (or SQLite's rowid), and the table's primary key is among the
// result columns, or, for a SQLite table without one, the rowid is. Anything else is read-only:
// guessing where a computed or joined value came from could change the wrong rows.

class TAdoConnection;

// What the statement's text says: the table and, per select item, a column or a star.
struct TAdoSelectShape {
    struct TName {
        QString Text;
        bool Quoted = false;
    };
    struct TItem {
        bool Star = false;
        TName Column; // not for a star
    };
    TName Schema; // empty when not written
    TName Table;
    QList<TItem> Items;
};

// Reads "SELECT items FROM [schema.]table [alias] [WHERE ...] [ORDER BY ...] [LIMIT ...]"
// (OFFSET, FETCH and FOR too); nothing for any other shape. Only the FROM clause names the
// tables read: what stands in parentheses, strings, quoted names and comments, and the lists of
// ORDER BY and LIMIT, never count as another table.
std::optional<TAdoSelectShape> AdoParseSelectShape(const QString& sql);

// How a row a change wrote is read back as stored (AdoRowWriter).
enum class TAdoReadBack {
    // The change's own RETURNING: PostgreSQL's triggers set a row's values before it is written,
    // which RETURNING shows.
    Returning,
    // A query of its own right after the change, by the row's key, or for a new row given no
    // key, by the rowid SQLite gave it: SQLite's triggers set a row's values by changing the row
    // after it is written, which RETURNING does not show (and the SQLite ODBC driver runs a
    // statement with RETURNING but gives none of its rows).
    SelectByKeyOrRowid,
    // The same by the key alone, on any other server: a new row given no key is not read back.
    SelectByKey,
};

struct TAdoUpdateTarget {
    QString Schema;            // as the catalog spells it; empty when the engine has none
    QString Table;
    QStringList Columns;       // per result field: the base column name
    QList<int> KeyFields;      // result fields that locate a row
    TAdoReadBack ReadBack = TAdoReadBack::SelectByKey;
    bool BooleansAsText = false;     // the server takes 'true'/'false' (not 1/0) for a Boolean column
    bool NaNBecomesNull = false;     // the database stores a NaN as NULL (SQLite)
};

// The target of a dataset's statement, reading the catalog over the connection; nothing when
// the result is read-only. Raises EAdoError only for a failing catalog read.
std::optional<TAdoUpdateTarget> AdoResolveUpdateTarget(TAdoConnection& connection, const QString& sql,
                                                       const std::vector<TAdoFieldDef>& fields);

// A name quoted for the statements the layer builds ("name", with " doubled).
QString AdoQuoteName(const QString& name);
