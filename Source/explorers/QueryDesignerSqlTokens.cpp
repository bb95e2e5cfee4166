/*
 * Cuts SQL text into a flat list of TQdToken, each with its kind and its Start/End offsets in the
 * text, by running a TSQLParser set up with ";" as the statement delimiter, three quote characters
 * and a set of one-character specials. Parser kinds are mapped to token kinds, and blanks and
 * comments are dropped. A zero-length End token at the text's end always closes the list.
 */
#include "explorers/QueryDesignerSqlTokens.h"

#include "core/SQLParser.h"

std::vector<TQdToken> QdTokenize(const QString& sql)
{
    // The statement splitter knows strings and comments; quotes, parentheses, dots and
    // operators are made tokens of their own.
    TSQLParser parser;
    parser.SetStatementDelimiters({QStringLiteral(";")});
    parser.SetStringDelimiters(QStringLiteral("'\"`"));
    parser.SetSpecialCharacters(QStringLiteral("().=<>!*+|"));
    parser.SetSQL(sql);
    parser.Restart();
    std::vector<TQdToken> tokens;
    // The first pass reads the token that Restart leaves current, and later passes advance first.
    // The token read when Eof turns true is still handled before the loop ends.
    for (bool first = true; first || !parser.Eof(); first = false) {
        if (!first)
            parser.NextToken();
        TQdToken token;
        token.Text = parser.Token();
        token.Start = parser.TokenStart();
        // End is one past the token's last character, measured by the length of the token text.
        token.End = token.Start + token.Text.size();
        // Empty tokens carry nothing, so they never reach the list.
        if (token.Text.isEmpty())
            continue;
        switch (parser.TokenKind()) {
        case ptString:
            // A double-quoted or back-quoted string is an identifier (Name); any other string the
            // parser reports, such as '...', is a Literal.
            token.Kind = token.Text.startsWith(u'"') || token.Text.startsWith(u'`') ? TQdTokenKind::Name
                                                                                  : TQdTokenKind::Literal;
            break;
        case ptSymbol:
            token.Kind = TQdTokenKind::Word;
            break;
        case ptSpecial:
            token.Kind = TQdTokenKind::Symbol;
            break;
        case ptSeparator:
            // Separators other than a comma are blanks and are dropped.
            if (token.Text != u",")
                continue;
            token.Kind = TQdTokenKind::Comma;
            break;
        case ptDelimiter:
            token.Kind = TQdTokenKind::Semicolon;
            break;
        default:
            continue;   // comments
        }
        tokens.push_back(token);
    }
    // Even empty input gives a one-token list, so a reader walking the tokens always meets End at
    // offset sql.size().
    tokens.push_back({TQdTokenKind::End, QString(), sql.size(), sql.size()});
    return tokens;
}
