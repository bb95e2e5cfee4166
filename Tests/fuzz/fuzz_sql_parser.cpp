// The statement splitter: reading token by token and ReadToEnd's one-pass scan must leave the
// same statements, events and final state, from any starting point, in any configuration the
// setters accept; every statement is trimmed and holds something.
#include "FuzzSupport.h"

#include "Common/VgError.h"
#include "core/SQLParser.h"

#include <QStringList>

namespace {

struct TSplitTrace {
    QStringList events;
    QStringList statements;
    QString finalState;
};

QString StateOf(const TSQLParser& parser)
{
    return QStringList{parser.Token(), QString::number(parser.TokenKind()),
                       QString::number(parser.TokenCount()), QString::number(parser.Eof()),
                       QString::number(parser.GetStatementCount())}
        .join(u'|');
}

TSplitTrace Split(TSQLParser& parser, const QString& sql, int tokensFirst, bool readToEnd)
{
    TSplitTrace trace;
    parser.SetOnStatementDelimiter([&](TSQLParser*, const QString& statement) {
        trace.events << statement + QStringLiteral(" @ ") + StateOf(parser);
    });
    parser.SetSQL(sql);
    parser.Restart();
    for (int i = 0; i < tokensFirst && !parser.Eof(); ++i)
        parser.NextToken();
    if (readToEnd) {
        parser.ReadToEnd();
    } else {
        while (!parser.Eof())
            parser.NextToken();
    }
    for (int i = 0; i < parser.GetStatementCount(); ++i)
        trace.statements << parser.GetStatement(i).SQL();
    trace.finalState = StateOf(parser);
    parser.SetOnStatementDelimiter(nullptr);
    return trace;
}

// The configuration is read from the input: the script splitter's, the constructor's, or one
// with the input's own characters and delimiters (refused ones keep the previous value, as the
// setters promise).
void Configure(TSQLParser& parser, TFuzzInput& input, std::uint8_t choice)
{
    if (choice & 1)
        ConfigureScriptSplitter(parser);
    if (choice & 2) {
        QStringList delimiters = input.TextUntil('\x01').split(u'\x02');
        parser.SetStatementDelimiters(delimiters);
    }
    if (choice & 4) {
        const QString quotes = input.TextUntil('\x01');
        try {
            parser.SetStringDelimiters(quotes);
        } catch (const EVgError&) {
        }
    }
    if (choice & 8) {
        const QString specials = input.TextUntil('\x01');
        try {
            parser.SetSpecialCharacters(specials);
        } catch (const EVgError&) {
        }
    }
    parser.SetRemoveStrDelimiter(choice & 16);
    parser.SetCountFromStatement(!(choice & 32));
    if (choice & 64)
        parser.SetIsEOFStmtDelimiter(!parser.IsEOFStmtDelimiter());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const std::uint8_t choice = input.Byte();
    const int tokensFirst = input.Byte() % 8;
    TSQLParser tokenByToken;
    TSQLParser atOnce;
    {
        TFuzzInput configuration = input;
        Configure(tokenByToken, configuration, choice);
    }
    Configure(atOnce, input, choice);
    const QString sql = input.RestText();

    const TSplitTrace expected = Split(tokenByToken, sql, tokensFirst, false);
    const TSplitTrace actual = Split(atOnce, sql, tokensFirst, true);
    const QString where = FuzzShow(sql);
    FUZZ_CHECK(actual.events == expected.events, where);
    FUZZ_CHECK(actual.statements == expected.statements, where);
    FUZZ_CHECK(actual.finalState == expected.finalState, where);
    for (const QString& statement : expected.statements) {
        FUZZ_CHECK(!statement.isEmpty(), where);
        FUZZ_CHECK(statement.front().unicode() > 32 && statement.back().unicode() > 32, where);
    }
    return 0;
}
