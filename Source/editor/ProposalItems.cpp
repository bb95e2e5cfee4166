/*
 * Maps proposal kinds to the Type column's names and colours, draws the list rows from an item's
 * kind and name, and finds items by name regardless of case.
 */
#include "editor/ProposalItems.h"

#include "editor/ProposalFormM.h"

QString ProposalKindToStr(quint8 kind)
{
    switch (kind) {
    case pkKeyword:
        return QStringLiteral("Keyword");
    case pkSchema:
        return QStringLiteral("Schema");
    case pkTable:
        return QStringLiteral("Table");
    case pkView:
        return QStringLiteral("View");
    case pkProc:
        return QStringLiteral("Proc");
    case pkSynonym:
        return QStringLiteral("Synonym");
    case pkAlias:
        return QStringLiteral("Alias");
    case pkColumn:
        return QStringLiteral("Column");
    default:
        return QStringLiteral("UnKnown");
    }
}

QColor ProposalKindColor(quint8 kind)
{
    if (kind == pkKeyword)
        return kProposalKeywordColor;
    // Every kind whose value lies from pkSchema to pkSynonym takes the schema-object colour.
    if (kind >= pkSchema && kind <= pkSynonym)
        return kProposalSchemaObjectColor;
    if (kind == pkAlias)
        return kProposalAliasColor;
    if (kind == pkColumn)
        return kProposalColumnColor;
    return QColor();
}

int TProposalItemList::IndexOfName(const QString& text) const
{
    // Both sides are upper-cased, so case is ignored. The first match wins, and -1 means no match.
    const QString wanted = text.toUpper();
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].Name.toUpper() == wanted)
            return int(i);
    return -1;
}

QString TProposalListViewItem::CellText(int column) const
{
    if (column == 0)
        return ProposalKindToStr(Kind);
    // Column 0 shows the kind, column 1 the name, and any other column is empty.
    return column == 1 ? Name : QString();
}

QColor TProposalListViewItem::CellColor(int column) const
{
    // Only the Type column is coloured; the invalid colour elsewhere is drawn in the window-text
    // colour.
    return column == 0 ? ProposalKindColor(Kind) : QColor();
}
