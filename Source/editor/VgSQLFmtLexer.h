#pragma once
#include <QString>
#include <QStringView>

#include <vector>

// One piece of SQL text as the formatter cuts it, before it is classified.
struct TVgSQLTokenText {
    QString text;
    bool comment = false;
};

// Cuts SQL text into the formatter's token texts: words split at blanks (characters 0x01 to
// 0x20) and at "(", ")" and ","; a single-quoted literal (in E'...' with its backslash escapes;
// an unclosed one up to the end of the text), a quoted name ("name", [name], `name`) and a
// comment each stay whole and unchanged, quotes and doubled quotes included. Returns false when a stretch of blanks stands alone at the start
// of the text or between literals, unless it is exactly one line break, and for a text of
// nothing but blanks; blanks after the last literal are fine.
bool CutSQLTokenTexts(QStringView sql, std::vector<TVgSQLTokenText>& texts);
