// The code builders and the SQL extractor: the extractor reads the SQL's lines back out of the
// code every builder writes (Pascal with the single quote, the others with the double quote),
// and reads any code with any quote character without failing.
#include "FuzzSupport.h"

#include "editor/SQLCode.h"

namespace {

// The SQL's lines, each followed by CR LF, as the extractor returns them.
QString LinesWithBreaks(const QString& sql)
{
    QString normalized = sql;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (normalized.isEmpty())
        return QString();
    if (!normalized.endsWith(u'\n'))
        normalized += u'\n';
    return normalized.replace(u'\n', QStringLiteral("\r\n"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const std::uint8_t index = input.Byte();
    const QString quoteText = input.TextUntil('\x01');
    const QChar anyQuote = quoteText.isEmpty() ? QChar(u'"') : quoteText.front();
    const QString sql = input.RestText();

    const TSQLExtractor extractor;
    extractor.Extract(sql, anyQuote);
    if (index > 8) {
        FUZZ_CHECK(!CreateCodeBuilder(index), QString::number(index));
        return 0;
    }
    const QString code = CreateCodeBuilder(index)->Build(sql);
    const QChar quote = index == 3 ? QChar(u'\'') : QChar(u'"');
    const QString extracted = extractor.Extract(code, quote);
    FUZZ_CHECK(extracted == LinesWithBreaks(sql), QString::number(index) + QStringLiteral(": ") + FuzzShow(sql)
                                                      + QStringLiteral("\ncode: ") + FuzzShow(code) + QStringLiteral("\nback: ")
                                                      + FuzzShow(extracted));
    return 0;
}
