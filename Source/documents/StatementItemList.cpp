#include "documents/StatementItemList.h"

#include "platform/sqlparser/SqlStatementParser.h"

void TStatementItemList::Split(const QString& text)
{
    Clear();
    for (const TSqlStatementSpan& span : SplitSqlStatements(text))
        Add({span.StartPos, span.EndPos, text.mid(span.StartPos - 1, span.EndPos - span.StartPos + 1)});
}
