#include "documents/StatementItemList.h"

#include "platform/sqlparser/SqlStatementParser.h"

void TStatementItemList::Split(const QString& text)
{
    Clear();
    m_text = text;
    const QStringView whole(m_text);
    for (const TSqlStatementSpan& span : SplitSqlStatements(whole))
        m_items.push_back({span.StartPos, span.EndPos, whole.mid(span.StartPos - 1, span.EndPos - span.StartPos + 1)});
}
