/*
 * Writes the SELECT statement a TQdQuery describes. Output columns become select items, sources
 * and links become the FROM clause with its joins, criteria become WHERE or HAVING, and sort and
 * group flags become ORDER BY and GROUP BY. TQdNameWriter quotes names for its DbmsName through
 * the catalog quoting helpers, and FromPart follows the order QdSourceWritingOrder gives. Each
 * clause keyword sits on its own line, with its items on CRLF-separated lines under a two-space
 * indent.
 */
#include "core/CatalogNames.h"
#include "explorers/QueryDesignerSql.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <set>

namespace {

const QString Break = QStringLiteral("\r\n");
const QString Indent = QStringLiteral("  ");

// The \b keeps words that merely start with a keyword from counting: "INSIDE" is not taken for IN.
bool StartsWithOperator(const QString& criteria)
{
    static const QRegularExpression op(
        QStringLiteral("^(=|<|>|!|(LIKE|NOT|IS|IN|BETWEEN)\\b)"), QRegularExpression::CaseInsensitiveOption);
    return op.match(criteria).hasMatch();
}

// For expression "t.a", criteria " > 5" gives "t.a > 5" and criteria "5" gives "t.a = 5". Only the
// criteria is trimmed.
QString Condition(const QString& expression, const QString& criteria)
{
    const QString c = criteria.trimmed();
    return expression + (StartsWithOperator(c) ? u' ' + c : QStringLiteral(" = ") + c);
}

// The conditions of the chosen rows: the criteria column AND-ed, each "または..." column AND-ed,
// the columns OR-ed; the topmost operator ends its line.
QString Conditions(const TQdQuery& query, const std::function<bool(const TQdColumn&)>& take)
{
    // Group 0 holds the main criteria and group i+1 holds OrCriteria[i]. Every column's OrCriteria
    // must have no more than OrColumnCount entries.
    std::vector<QStringList> groups(std::size_t(query.OrColumnCount()) + 1);
    for (const TQdColumn& column : query.Columns) {
        if (column.Expression.trimmed().isEmpty() || !take(column))
            continue;
        if (!column.Criteria.trimmed().isEmpty())
            groups[0] << Condition(column.Expression, column.Criteria);
        for (qsizetype i = 0; i < column.OrCriteria.size(); ++i) {
            if (!column.OrCriteria[i].trimmed().isEmpty())
                groups[std::size_t(i) + 1] << Condition(column.Expression, column.OrCriteria[i]);
        }
    }
    // Blank OR columns add nothing. If every group is empty, the result is the empty string.
    std::erase_if(groups, [](const QStringList& g) { return g.isEmpty(); });
    // With a single group there is nothing to OR, so its conditions are AND-ed one per line
    // without parentheses.
    if (groups.size() == 1)
        return groups[0].join(QStringLiteral(" AND") + Break + Indent);
    QStringList ored;
    for (const QStringList& group : groups)
        ored << (group.size() == 1 ? group[0] : u'(' + group.join(QStringLiteral(" AND ")) + u')');
    return ored.join(QStringLiteral(" OR") + Break + Indent);
}

// A link's own expression, when not blank, replaces the field equality. Both link ends must name
// existing sources, because Source is dereferenced.
QString JoinCondition(const TQdQuery& query, const TQdLink& link, const TQdNameWriter& names)
{
    if (!link.Expression.trimmed().isEmpty())
        return link.Expression.trimmed();
    return names.Field(*query.Source(link.Left), link.LeftField) + QStringLiteral(" = ")
           + names.Field(*query.Source(link.Right), link.RightField);
}

// The links between a source and those already written.
std::vector<const TQdLink*> LinksTo(const TQdQuery& query, int id, const std::set<int>& placed)
{
    std::vector<const TQdLink*> found;
    for (const TQdLink& link : query.Links) {
        // Only links whose other end is already placed count, so an ON condition names sources
        // written before it.
        if ((link.Left == id && placed.count(link.Right)) || (link.Right == id && placed.count(link.Left)))
            found.push_back(&link);
    }
    return found;
}

// A source linked to those already written joins them; one with no link to them starts anew
// (a comma, or CROSS JOIN when the design has links, so that later ON conditions may name
// every source before them).
QString FromPart(const TQdQuery& query, const TQdNameWriter& names)
{
    QStringList lines;
    std::set<int> placed;
    // Each source is written exactly once.
    for (const int id : QdSourceWritingOrder(query)) {
        const TQdDataSource& source = *query.Source(id);
        const std::vector<const TQdLink*> links = LinksTo(query, id, placed);
        QString written = names.Object(source.Object);
        if (source.HasAlias())
            written += QStringLiteral(" AS ") + names.Part(source.Alias);
        if (links.empty()) {
            // The first source is written bare. Later unlinked sources are comma-listed only when
            // the design has no links at all.
            if (placed.empty())
                lines << Indent + written;
            else if (query.Links.empty()) {
                // The comma goes on the end of the previous line.
                lines.back() += u',';
                lines << Indent + written;
            } else
                lines << Indent + QStringLiteral("CROSS JOIN ") + written;
        } else {
            bool allFromPlaced = false;
            bool allFromNew = false;
            QStringList conditions;
            for (const TQdLink* link : links) {
                const bool newIsLeft = link->Left == id;
                // A flag set on the already-written side keeps all of its rows, giving LEFT.
                // Several links OR their flags together and AND their conditions.
                allFromPlaced |= newIsLeft ? link->AllFromRight : link->AllFromLeft;
                allFromNew |= newIsLeft ? link->AllFromLeft : link->AllFromRight;
                conditions << JoinCondition(query, *link, names);
            }
            // Both sides flagged gives FULL, and neither gives INNER.
            const char* kind = allFromPlaced && allFromNew ? "FULL OUTER JOIN "
                               : allFromPlaced             ? "LEFT OUTER JOIN "
                               : allFromNew                ? "RIGHT OUTER JOIN "
                                                           : "INNER JOIN ";
            lines << Indent + QLatin1String(kind) + written + QStringLiteral(" ON ")
                         + conditions.join(QStringLiteral(" AND") + Break + Indent + Indent);
        }
        // A source is placed only after it is written, so later sources can link to it.
        placed.insert(id);
    }
    return lines.join(Break);
}

QString ItemList(const QStringList& items)
{
    return Indent + items.join(u',' + Break + Indent);
}

} // namespace

// Only a leading call counts: "SUM(x)+1" is an aggregate and "1+SUM(x)" is not. This choice sends
// a column's criteria to HAVING instead of WHERE.
bool QdIsAggregate(const QString& expression)
{
    static const QRegularExpression aggregate(QStringLiteral("^(COUNT|SUM|AVG|MIN|MAX)\\s*\\("),
                                              QRegularExpression::CaseInsensitiveOption);
    return aggregate.match(expression.trimmed()).hasMatch();
}

// Greedy: each step takes the first remaining source, in Sources order, that links to one already
// placed. When none does, the first remaining source starts anew. Sources A, B, C with one link
// A–C come out as A, C, B.
std::vector<int> QdSourceWritingOrder(const TQdQuery& query)
{
    std::vector<int> order;
    std::set<int> placed;
    std::vector<int> rest;
    for (const TQdDataSource& source : query.Sources)
        rest.push_back(source.Id);
    while (!rest.empty()) {
        auto next = std::find_if(rest.begin(), rest.end(), [&](int id) { return !LinksTo(query, id, placed).empty(); });
        if (next == rest.end())
            next = rest.begin();
        order.push_back(*next);
        placed.insert(*next);
        rest.erase(next);
    }
    return order;
}

QString TQdNameWriter::Part(const QString& part) const
{
    return QuoteCatalogName(part, DbmsName);
}

QString TQdNameWriter::Object(const TQdObjectName& name) const
{
    return QuoteCatalogObjectName(name.Schema, name.Name, DbmsName);
}

QString TQdNameWriter::Reference(const TQdDataSource& source) const
{
    // An aliased source is referred to by its alias, matching the "AS alias" FromPart writes.
    return source.HasAlias() ? Part(source.Alias) : Object(source.Object);
}

QString TQdNameWriter::Field(const TQdDataSource& source, const QString& field) const
{
    return Reference(source) + u'.' + Part(field);
}

QString WriteDesignedSQL(const TQdQuery& query, const TQdNameWriter& names)
{
    // An empty design writes no SQL at all.
    if (query.IsEmpty())
        return QString();
    QStringList items;
    QStringList groupBy;
    std::vector<const TQdColumn*> sorted;
    for (const TQdColumn& column : query.Columns) {
        const QString expression = column.Expression.trimmed();
        if (expression.isEmpty())
            continue;
        if (column.Output)
            items << (column.Alias.isEmpty() ? expression : expression + QStringLiteral(" AS ") + names.Part(column.Alias));
        if (column.GroupBy)
            groupBy << expression;
        if (column.SortType != TQdSortType::None)
            sorted.push_back(&column);
    }
    // Columns with SortOrder > 0 come first in ascending order. Those with 0 or less follow in
    // column order, which the stable sort keeps. SortOrders 0, 2, 1 on X, Y, Z give Z, Y, X.
    std::stable_sort(sorted.begin(), sorted.end(), [](const TQdColumn* a, const TQdColumn* b) {
        const int ka = a->SortOrder > 0 ? a->SortOrder : INT_MAX;
        const int kb = b->SortOrder > 0 ? b->SortOrder : INT_MAX;
        return ka < kb;
    });
    // With no output column, every column is selected.
    if (items.isEmpty())
        items << QStringLiteral("*");

    QString sql = query.Distinct ? QStringLiteral("SELECT DISTINCT") : QStringLiteral("SELECT");
    sql += Break + ItemList(items);
    if (!query.Sources.empty())
        sql += Break + QStringLiteral("FROM") + Break + FromPart(query, names);
    const bool grouped = !groupBy.isEmpty();
    // Aggregate criteria are kept out of WHERE only when there is a GROUP BY. Without one, all
    // criteria stay in WHERE.
    const QString where = Conditions(query, [grouped](const TQdColumn& c) { return !(grouped && QdIsAggregate(c.Expression)); });
    if (!where.isEmpty())
        sql += Break + QStringLiteral("WHERE") + Break + Indent + where;
    if (grouped) {
        sql += Break + QStringLiteral("GROUP BY") + Break + ItemList(groupBy);
        const QString having = Conditions(query, [](const TQdColumn& c) { return QdIsAggregate(c.Expression); });
        if (!having.isEmpty())
            sql += Break + QStringLiteral("HAVING") + Break + Indent + having;
    }
    if (!sorted.empty()) {
        QStringList order;
        for (const TQdColumn* column : sorted)
            order << column->Expression.trimmed() + (column->SortType == TQdSortType::Descending ? QStringLiteral(" DESC") : QString());
        sql += Break + QStringLiteral("ORDER BY") + Break + ItemList(order);
    }
    return sql;
}
