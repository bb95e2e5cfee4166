#pragma once
#include <QString>

#include <vector>

// The designer's SQL cut into tokens, each with its place in the text: words, quoted names
// ("..." or `...`), literals ('...', $$...$$), one-character symbols, commas and semicolons.
// Blanks and comments are dropped; the last token is an End at the end of the text.

enum class TQdTokenKind { Word, Name, Literal, Symbol, Comma, Semicolon, End };

struct TQdToken {
    TQdTokenKind Kind = TQdTokenKind::End;
    QString Text;
    qsizetype Start = 0;
    qsizetype End = 0;
};

std::vector<TQdToken> QdTokenize(const QString& sql);
