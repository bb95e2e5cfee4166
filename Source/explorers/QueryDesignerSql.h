#pragma once
#include "platform/querydesigner/QdQuery.h"

#include <QString>

#include <functional>

// The designer's SQL: a design written as one SELECT in the designer's layout, and a SELECT of
// the same subset read back into a design.
//
// Layout: upper-case keywords; a new line after each part keyword, after each select item,
// GROUP BY and ORDER BY item, and after the topmost AND/OR of join conditions, WHERE and
// HAVING; parts indented by two blanks; lines end with CR LF.
//
// The subset: SELECT [DISTINCT] items FROM sources joined by ",", [INNER|CROSS] JOIN or
// LEFT|RIGHT|FULL [OUTER] JOIN ... ON, then WHERE, GROUP BY, HAVING, ORDER BY. Expressions stay
// text; "a.x = b.y" pairs of an ON become links. Anything else (UNION, WITH, a sub-query in
// FROM ...) raises EVgError "不正なトークン "%s" 行 %d, 列 %d".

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

// Fields of an object, as the metadata container gives them.
using TQdFieldSource = std::function<QStringList(const TQdObjectName&)>;

// The design of `sql`; an empty text gives an empty design. Raises EVgError for text beyond the
// subset; the caller keeps its design then.
TQdQuery ReadDesignedSQL(const QString& sql, const TQdFieldSource& fields);
