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
// 0x20) and at "(", ")" and ","; a single-quoted literal, a double-quoted name and a comment
// each stay whole and keep their quotes, doubled quotes included. Returns false when a stretch
// of blanks stands alone between literals or text ends (the whole text included), unless it is
// exactly one line break.
bool CutSQLTokenTexts(QStringView sql, std::vector<TVgSQLTokenText>& texts);
