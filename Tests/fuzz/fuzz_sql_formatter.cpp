// The SQL formatter only lays text out: the formatted text holds the same tokens in the same
// order (clause keywords and function names upper-cased), so no word is glued to another, no
// line comment swallows what follows it and no literal is cut. A text it cannot cut raises
// EVgError.
#include "FuzzSupport.h"

#include "Common/VgError.h"
#include "editor/VgSQLFmt.h"
#include "editor/VgSQLFmtLexer.h"

#include <QStringList>

namespace {

// The tokens as they stand after formatting, a compound keyword as its words.
QStringList ExpectedTokens(const TVgSQLFormatter& formatter)
{
    QStringList tokens;
    for (const TVgSQLToken& token : formatter.Tokens()) {
        if (token.Kind == skMerged)
            continue;
        if (token.Kind == skClause)
            tokens += token.Text.split(u' ');
        else
            tokens += token.Text;
    }
    return tokens;
}

// The layout puts blanks alone before a literal where it stands first (its indent) or right
// after another literal (a space), and such a text is one the formatter refuses to cut.
bool HasBlanksAloneBeforeALiteral(const TVgSQLFormatter& formatter)
{
    const TVgSQLToken* previous = nullptr;
    for (const TVgSQLToken& token : formatter.Tokens()) {
        if (token.Kind == skMerged)
            continue;
        const bool literal = token.Kind == skWord && token.Text.startsWith(u'\'');
        if (literal && (!previous || (previous->Kind == skWord && previous->Text.endsWith(u'\''))))
            return true;
        previous = &token;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const QString sql = input.RestText();
    TVgSQLFormatter formatter;
    const bool parsed = formatter.Parse(sql);
    QString formatted;
    try {
        formatted = FormatSQL(sql);
        FUZZ_CHECK(parsed, FuzzShow(sql));
    } catch (const EVgError&) {
        FUZZ_CHECK(!parsed, FuzzShow(sql));
        return 0;
    }

    std::vector<TVgSQLTokenText> texts;
    if (!CutSQLTokenTexts(formatted, texts)) {
        FUZZ_CHECK(HasBlanksAloneBeforeALiteral(formatter), FuzzShow(sql) + QStringLiteral("\n->\n") + FuzzShow(formatted));
        return 0;
    }
    QStringList actual;
    for (TVgSQLTokenText& piece : texts)
        actual += piece.comment ? piece.text : TVgSQLToken(piece.text).Text;
    const QStringList expected = ExpectedTokens(formatter);
    FUZZ_CHECK(actual == expected, FuzzShow(sql) + QStringLiteral("\n->\n") + FuzzShow(formatted) + QStringLiteral("\nexpected: ")
                                       + FuzzShow(expected.join(u'|')) + QStringLiteral("\nactual:   ")
                                       + FuzzShow(actual.join(u'|')));
    return 0;
}
