/*
 * Keeps the designer's query model consistent when sources are added, removed or renamed. Each
 * source gets an id from the query's own counter and, when its object is already present, a free
 * alias. Grid rows are tied to a source only by text: RemoveSource and RenameSource match
 * expressions that begin with the reference the caller passes. Link reuses an existing field-pair
 * link, in either direction, before it adds a new one.
 */
#include "platform/querydesigner/QdQuery.h"

#include <algorithm>

QString QdObjectTitle(const TQdObjectName& object)
{
    // An empty schema gives the bare name: {"", "Orders"} gives "Orders", and {"sales", "Orders"}
    // gives "sales.Orders".
    return object.Schema.isEmpty() ? object.Name : object.Schema + u'.' + object.Name;
}

QString QdSourceTitle(const TQdDataSource& source)
{
    const QString name = QdObjectTitle(source.Object);
    return source.HasAlias() ? name + QStringLiteral(" (") + source.Alias + u')' : name;
}

TQdDataSource& TQdQuery::AddSource(const TQdObjectName& object, const QStringList& fields, const QString& alias)
{
    TQdDataSource source;
    // Ids are never reused after a removal, because the counter only grows; Clear resets it
    // together with everything else.
    source.Id = m_nextId++;
    source.Object = object;
    source.Fields = fields;
    source.Alias = alias;
    // Only an unaliased repeat gets a generated alias, and the first copy keeps none. Adding
    // Orders three times gives "", then "Orders_1", then "Orders_2", because Orders_1 is taken;
    // aliases are compared without case.
    const bool again = std::any_of(Sources.begin(), Sources.end(),
                                   [&](const TQdDataSource& s) { return s.Object == object; });
    if (source.Alias.isEmpty() && again) {
        for (int n = 1;; ++n) {
            const QString candidate = object.Name + u'_' + QString::number(n);
            const bool taken = std::any_of(Sources.begin(), Sources.end(), [&](const TQdDataSource& s) {
                return s.Alias.compare(candidate, Qt::CaseInsensitive) == 0;
            });
            if (!taken) {
                source.Alias = candidate;
                break;
            }
        }
    }
    // Boxes are laid out four to a row. The sixth source (size 5) goes to x = 20 + 200 = 220 and y
    // = 20 + 220 = 240.
    source.Position = QPointF(20 + 200 * (Sources.size() % 4), 20 + 220 * (Sources.size() / 4));
    Sources.push_back(source);
    return Sources.back();
}

void TQdQuery::RemoveSource(int id, const QString& reference)
{
    std::erase_if(Sources, [id](const TQdDataSource& s) { return s.Id == id; });
    std::erase_if(Links, [id](const TQdLink& l) { return l.Left == id || l.Right == id; });
    const QString prefix = reference + u'.';
    // A row goes only when its expression starts with the reference plus a dot; "f(o.id)" stays
    // when the reference is "o".
    std::erase_if(Columns, [&](const TQdColumn& c) { return c.Expression.startsWith(prefix); });
}

void TQdQuery::RenameSource(int id, const QString& alias, const QString& oldReference, const QString& newReference)
{
    TQdDataSource* source = Source(id);
    if (!source)
        return;
    source->Alias = alias;
    // Only the leading reference is replaced: with old "o" and new "n", "o.id" becomes "n.id". An
    // unknown id changes nothing.
    const QString prefix = oldReference + u'.';
    for (TQdColumn& column : Columns) {
        if (column.Expression.startsWith(prefix))
            column.Expression = newReference + u'.' + column.Expression.mid(prefix.size());
    }
}

TQdDataSource* TQdQuery::Source(int id)
{
    for (TQdDataSource& source : Sources) {
        if (source.Id == id)
            return &source;
    }
    return nullptr;
}

const TQdDataSource* TQdQuery::Source(int id) const
{
    return const_cast<TQdQuery*>(this)->Source(id);
}

TQdLink& TQdQuery::Link(int left, const QString& leftField, int right, const QString& rightField)
{
    for (TQdLink& link : Links) {
        const bool same = link.Left == left && link.Right == right && link.LeftField == leftField
                          && link.RightField == rightField;
        const bool swapped = link.Left == right && link.Right == left && link.LeftField == rightField
                             && link.RightField == leftField;
        // Links written as expressions are never returned, so a field link is added beside them.
        // Links added here start as inner joins, with both flags false.
        if (link.Expression.isEmpty() && (same || swapped))
            return link;
    }
    TQdLink link;
    link.Left = left;
    link.Right = right;
    link.LeftField = leftField;
    link.RightField = rightField;
    Links.push_back(link);
    return Links.back();
}

TQdColumn* TQdQuery::FindColumn(const QString& expression)
{
    for (TQdColumn& column : Columns) {
        if (column.Expression == expression)
            return &column;
    }
    return nullptr;
}

int TQdQuery::OrColumnCount() const
{
    int count = 0;
    for (const TQdColumn& column : Columns)
        count = std::max(count, int(column.OrCriteria.size()));
    return count;
}
