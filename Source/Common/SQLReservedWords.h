#pragma once
#include <QString>
#include <QStringList>

// The reserved words of SQL as Quillet knows them: the colouring shows them, and names that are
// one of them are quoted when Quillet writes them into SQL of its own.

// The 420 words, upper case, in sorted order.
const QStringList& SqlReservedWords();
// The word is one of them, letter case ignored.
bool IsSqlReservedWord(const QString& word);
