#pragma once
#include <QString>
#include <QStringView>

// The formatter's two keyword lists. Both are compared without regard to ASCII letter case and
// are built on first use; a clause keyword may be a compound of several words ("ORDER BY").
bool IsClauseKeyword(QStringView text);
bool IsFunctionName(QStringView text);

// The keyword form of a text: ASCII letters upper-cased, everything else kept.
QString KeywordUpper(QStringView text);
