/*
 * Turns SQL text into program code that rebuilds the same SQL in a string variable, in nine styles
 * that CreateCodeBuilder picks by index. Each Build splits the SQL with SqlLines and escapes every
 * line for its language's literal. It then places the escaped line into a format string through
 * Fill, where "%s" marks the literal's content. BuildConcatenation writes one assignment per line,
 * with its own format for the first, middle and last lines. BuildAppendCalls writes a builder
 * declaration and then one append call per line.
 */
#include "editor/SQLCode.h"

#include <QStringList>

namespace {

// Ends every generated code line whatever breaks the SQL had; a break inside a literal is spelled
// by each language's format instead.
const QString LineBreak = QStringLiteral("\r\n");

using EscapeFunction = QString (*)(QStringView line);

// Lines at CR LF, CR or LF; a final line break opens no further line, an empty text has none.
QStringList SqlLines(const QString& sql)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines << sql.sliced(start, i - start);
        // A CR followed directly by LF is one break, and skipping the LF here keeps it from making
        // an empty line. So "a\r\nb\n\nc" gives "a", "b", "" and "c".
        if (c == u'\r' && i + 1 < sql.size() && sql[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // When the text ends in a break, start equals the size and no line is added.
    if (start < sql.size())
        lines << sql.sliced(start);
    return lines;
}

QString DoubleEvery(QStringView line, QChar quote)
{
    QString escaped;
    escaped.reserve(line.size());
    for (QChar c : line) {
        // A quote is written twice, so x"y becomes x""y for Visual Basic and it's becomes it''s
        // for Pascal.
        if (c == quote)
            escaped += c;
        escaped += c;
    }
    return escaped;
}

QString BackslashBefore(QStringView line, QStringView specials)
{
    QString escaped;
    escaped.reserve(line.size());
    for (QChar c : line) {
        // The backslash is itself in the list, so a\b"c becomes a\\b\"c.
        if (specials.contains(c))
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

QString EscapeVisualBasic(QStringView line)
{
    return DoubleEvery(line, u'"');
}

QString EscapePascal(QStringView line)
{
    return DoubleEvery(line, u'\'');
}

QString EscapeCFamily(QStringView line)
{
    return BackslashBefore(line, u"\\\"");
}

// PHP would expand "$name" inside a double-quoted string.
QString EscapePHP(QStringView line)
{
    return BackslashBefore(line, u"\\\"$");
}

// The format with its one "%s" replaced by the text.
QString Fill(const char16_t* format, const QString& text)
{
    const QString pattern = QString::fromUtf16(format);
    const qsizetype at = pattern.indexOf(u"%s");
    // With the format sql = sql & "%s" and the text ab, the result is sql = sql & "ab". The text
    // goes in unchanged, so it must be escaped first.
    return pattern.first(at) + text + pattern.sliced(at + 2);
}

// first starts the variable, middle appends a line with the language's line break, and last
// appends the final line without one.
struct TConcatenationFormats {
    const char16_t* first;
    const char16_t* middle;
    const char16_t* last;
};

// C# and Java spell string concatenation alike.
constexpr TConcatenationFormats CSharpAndJavaConcatenation{
    u"sql = \"%s\\r\\n\";", u"sql = sql + \"%s\\r\\n\";", u"sql = sql + \"%s\";"};

// One assignment per line, the string of each but the last ending with the language's line
// break.
QString BuildConcatenation(const QString& sql, const TConcatenationFormats& formats,
                           EscapeFunction escape)
{
    const QStringList lines = SqlLines(sql);
    QString code;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The first-line test comes before the last-line test. So a one-line SQL takes the first
        // format, and two lines take first and last and never middle.
        const char16_t* format = i == 0                  ? formats.first
                                 : i == lines.size() - 1 ? formats.last
                                                         : formats.middle;
        code += Fill(format, escape(lines[i])) + LineBreak;
    }
    return code;
}

// A declaration of the builder object, an empty line, then one append call per line.
QString BuildAppendCalls(const QString& sql, const char16_t* header, const char16_t* perLine,
                         EscapeFunction escape)
{
    // The header and the empty line are written even for an empty SQL, which then yields only
    // those.
    QString code = QString::fromUtf16(header) + LineBreak + LineBreak;
    for (const QString& line : SqlLines(sql))
        code += Fill(perLine, escape(line)) + LineBreak;
    return code;
}

} // namespace

QString TVBCodeBuilder::Build(const QString& sql) const
{
    return BuildConcatenation(sql,
                              {u"sql = \"%s\" & vbCrLf", u"sql = sql & \"%s\" & vbCrLf",
                               u"sql = sql & \"%s\""},
                              EscapeVisualBasic);
}

QString TCSharpCodeBuilder::Build(const QString& sql) const
{
    return BuildConcatenation(sql, CSharpAndJavaConcatenation, EscapeCFamily);
}

QString TJavaCodeBuilder::Build(const QString& sql) const
{
    return BuildConcatenation(sql, CSharpAndJavaConcatenation, EscapeCFamily);
}

QString TPascalCodeBuilder::Build(const QString& sql) const
{
    return BuildConcatenation(sql,
                              {u"sql := '%s' + #13#10;", u"sql := sql + '%s' + #13#10;",
                               u"sql := sql + '%s';"},
                              EscapePascal);
}

QString TCCodeBuilder::Build(const QString& sql) const
{
    // strcpy starts the buffer with the first line and each later strcat appends to it.
    return BuildConcatenation(sql,
                              {u"strcpy(sql,\"%s\\r\\n\");", u"strcat(sql, \"%s\\r\\n\");",
                               u"strcat(sql, \"%s\");"},
                              EscapeCFamily);
}

QString TPHPCodeBuilder::Build(const QString& sql) const
{
    return BuildConcatenation(sql,
                              {u"$sql = \"%s\\r\\n\";", u"$sql .= \"%s\\r\\n\";",
                               u"$sql .= \"%s\";"},
                              EscapePHP);
}

QString TVBCodeUseStringBuilderBuilder::Build(const QString& sql) const
{
    return BuildAppendCalls(sql, u"Dim sqlbldr As New System.Text.StringBuilder()",
                            u"sqlbldr.AppendLine(\"%s\")", EscapeVisualBasic);
}

QString TCSharpCodeUseStringBuilderBuilder::Build(const QString& sql) const
{
    return BuildAppendCalls(sql,
                            u"System.Text.StringBuilder sqlbldr = new System.Text.StringBuilder();",
                            u"sqlbldr.AppendLine(\"%s\");", EscapeCFamily);
}

QString TJavaCodeUseStringBufferBuilder::Build(const QString& sql) const
{
    // StringBuffer.append adds no line break, so the literal carries \n itself. The StringBuilder
    // styles rely on AppendLine for theirs.
    return BuildAppendCalls(sql, u"StringBuffer sqlbuff = new StringBuffer();",
                            u"sqlbuff.Append(\"%s\\n\");", EscapeCFamily);
}

// The caller owns the new builder. An index above 8 returns nullptr, and the case order must match
// the numbering listed in the header.
std::unique_ptr<TCodeBuilder> CreateCodeBuilder(std::uint8_t index)
{
    switch (index) {
    case 0: return std::make_unique<TVBCodeBuilder>();
    case 1: return std::make_unique<TCSharpCodeBuilder>();
    case 2: return std::make_unique<TJavaCodeBuilder>();
    case 3: return std::make_unique<TPascalCodeBuilder>();
    case 4: return std::make_unique<TCCodeBuilder>();
    case 5: return std::make_unique<TPHPCodeBuilder>();
    case 6: return std::make_unique<TVBCodeUseStringBuilderBuilder>();
    case 7: return std::make_unique<TCSharpCodeUseStringBuilderBuilder>();
    case 8: return std::make_unique<TJavaCodeUseStringBufferBuilder>();
    default: return nullptr;
    }
}
