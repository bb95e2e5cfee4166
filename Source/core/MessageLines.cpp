/*
 * TMemoLines makes the memo its parent and writes each entry into it.
 */
#include "core/MessageLines.h"

#include <QPlainTextEdit>

TMemoLines::TMemoLines(QPlainTextEdit* memo) : TMessageLines(memo), m_memo(memo) {}

void TMemoLines::Add(const QString& line)
{
    QString text = line;
    // Each CR LF becomes LF, so an entry with line breaks becomes several memo lines without
    // doubled breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_memo->appendPlainText(text);
}
