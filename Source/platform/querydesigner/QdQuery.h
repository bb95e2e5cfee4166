#pragma once
#include "platform/querydesigner/QdMetadata.h"

#include <QPointF>
#include <QString>
#include <QStringList>

#include <vector>

// One designed SELECT: the data sources of the diagram, the links between their fields and the
// rows of the column grid. The SQL is written from it and read into it elsewhere; the surface
// shows and edits it.

struct TQdDataSource {
    int Id = 0;
    TQdObjectName Object;
    QString Alias;        // empty unless the object stands twice or the SQL named it so
    QStringList Fields;
    QPointF Position;
    int FirstShownField = 0;   // the box's field list is scrolled down to this field
    // How expressions name this source: its alias, else the object's (schema-qualified) name.
    bool HasAlias() const { return !Alias.isEmpty(); }
};

// A link joins two sources: on a pair of fields, or on an expression written by hand. All rows
// of a side are kept when its flag is set (outer joins).
struct TQdLink {
    int Left = 0;
    int Right = 0;
    QString LeftField;
    QString RightField;
    bool AllFromLeft = false;
    bool AllFromRight = false;
    QString Expression;   // when not empty, the join condition as written
};

// schema.name, as the designer shows an object.
QString QdObjectTitle(const TQdObjectName& object);
// The object's title with the alias in parentheses.
QString QdSourceTitle(const TQdDataSource& source);

enum class TQdSortType { None, Ascending, Descending };

// A row of the column grid.
struct TQdColumn {
    bool Output = true;
    QString Expression;
    QString Alias;
    TQdSortType SortType = TQdSortType::None;
    int SortOrder = 0;    // 1, 2 ... among the sorted rows; 0 keeps the row order
    bool GroupBy = false;
    QString Criteria;     // e.g. "= 1", "> 5", "LIKE 'a%'"; a bare value means "= value"
    QStringList OrCriteria;   // the "または..." columns, each OR-ed with the rest of its column
};

class TQdQuery {
public:
    bool Distinct = false;
    std::vector<TQdDataSource> Sources;
    std::vector<TQdLink> Links;
    std::vector<TQdColumn> Columns;

    bool IsEmpty() const { return Sources.empty() && Columns.empty(); }
    void Clear() { *this = TQdQuery(); }
    // Adds a box for the object; a second copy of an object gets an alias of its own (name_1 ...).
    TQdDataSource& AddSource(const TQdObjectName& object, const QStringList& fields, const QString& alias = QString());
    // Removes a box with its links and the grid rows that name it (by `reference`).
    void RemoveSource(int id, const QString& reference);
    // Gives a box another alias; the grid rows that named it by `oldReference` name it by
    // `newReference` then.
    void RenameSource(int id, const QString& alias, const QString& oldReference, const QString& newReference);
    TQdDataSource* Source(int id);
    const TQdDataSource* Source(int id) const;
    // The link between the two fields, added when missing (an inner join).
    TQdLink& Link(int left, const QString& leftField, int right, const QString& rightField);
    // The grid row whose expression is `expression` (compared exactly), else nullptr.
    TQdColumn* FindColumn(const QString& expression);
    int OrColumnCount() const;

private:
    int m_nextId = 1;
};
