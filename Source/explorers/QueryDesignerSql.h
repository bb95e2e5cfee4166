#pragma once
#include "platform/querydesigner/QdQuery.h"

#include <QString>

#include <functional>
#include <vector>

// The designer's SQL: a design written as one SELECT in the designer's layout, and a SELECT of
// the same subset read back into a design.
//
// Layout: upper-case keywords; a new line after each part keyword, after each select item,
// GROUP BY and ORDER BY item, and after the topmost AND/OR of join conditions, WHERE and
// HAVING; parts indented by two blanks; lines end with CR LF.
//
// The subset: SELECT [DISTINCT] items [FROM sources joined by ",", [INNER|CROSS] JOIN or
// LEFT|RIGHT|FULL [OUTER] JOIN ... ON], then WHERE, GROUP BY, HAVING, ORDER BY, and at most a
// ";" after it. Expressions stay text; "a.x = b.y" pairs of an ON become links. Text the design
// has no place for is refused rather than changed: other statements, UNION and its kin, WITH,
// sub-queries, TOP, LIMIT, OFFSET, FETCH, DISTINCT ON, NULLS FIRST/LAST, NATURAL and USING
// joins, conditions that are no comparison, and HAVING conditions the design would move. The
// refusal is EVgError "不正なトークン "%s" 行 %d, 列 %d", with a line naming the construct
// where it has a name.

// How names are written: a part is quoted with the server's identifier quote when it is not a
// plain identifier or the server would fold its case.
struct TQdNameWriter {
    QString DbmsName;
    QString Part(const QString& part) const;
    QString Object(const TQdObjectName& name) const;
    // What expressions call a source: its alias, else its object name.
    QString Reference(const TQdDataSource& source) const;
    QString Field(const TQdDataSource& source, const QString& field) const;
};

QString WriteDesignedSQL(const TQdQuery& query, const TQdNameWriter& names);
// The ids of the sources in the order the FROM part writes them: each next one is the first
// linked to those before it, else the first left.
std::vector<int> QdSourceWritingOrder(const TQdQuery& query);

// Whether a grid row's expression is an aggregate: when the design is grouped, its criteria go
// to HAVING, those of the other rows to WHERE.
bool QdIsAggregate(const QString& expression);

// Fields of an object, as the metadata container gives them.
using TQdFieldSource = std::function<QStringList(const TQdObjectName&)>;

// The design of `sql`; an empty text gives an empty design. Names written without quotes are
// taken as the server of `names` stores them. Raises EVgError for text beyond the subset; the
// caller keeps its design then.
TQdQuery ReadDesignedSQL(const QString& sql, const TQdFieldSource& fields, const TQdNameWriter& names);
