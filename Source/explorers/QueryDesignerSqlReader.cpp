#include "Common/VgError.h"
#include "core/SQLParser.h"
#include "explorers/QueryDesignerSql.h"
#include "platform/querydesigner/QdLanguage.h"

#include <optional>

namespace {

enum class TTokenKind { Word, Name, Literal, Symbol, Comma, End };

struct TToken {
    TTokenKind Kind = TTokenKind::End;
    QString Text;
    qsizetype Start = 0;
    qsizetype End = 0;
};

// The text cut by the statement splitter, configured to return quotes, parentheses, dots and
// operators as tokens of their own; blanks and comments are dropped, and the first ";" ends it.
std::vector<TToken> Tokenize(const QString& sql)
{
    TSQLParser parser;
    parser.SetIsEOFStmtDelimiter(true);
    parser.SetStatementDelimiters({QStringLiteral(";")});
    parser.SetStringDelimiters(QStringLiteral("'\""));
    parser.SetSpecialCharacters(QStringLiteral("().=<>!*+|"));
    parser.SetSQL(sql);
    parser.Restart();
    std::vector<TToken> tokens;
    qsizetype pos = 0;
    for (bool first = true; first || !parser.Eof(); first = false) {
        if (!first)
            parser.NextToken();
        const QString text = parser.Token();
        if (text.isEmpty())
            continue;
        const qsizetype start = sql.indexOf(text, pos);
        pos = start < 0 ? pos : start + text.size();
        TToken token;
        token.Text = text;
        token.Start = start < 0 ? pos : start;
        token.End = token.Start + text.size();
        switch (parser.TokenKind()) {
        case ptString:
            token.Kind = text.startsWith(u'"') ? TTokenKind::Name : TTokenKind::Literal;
            break;
        case ptSymbol:
            token.Kind = TTokenKind::Word;
            break;
        case ptSpecial:
            token.Kind = TTokenKind::Symbol;
            break;
        case ptSeparator:
            if (text != u",")
                continue;
            token.Kind = TTokenKind::Comma;
            break;
        case ptDelimiter:
            tokens.push_back({TTokenKind::End, QString(), token.Start, token.Start});
            return tokens;
        default:
            continue;   // comments
        }
        tokens.push_back(token);
    }
    tokens.push_back({TTokenKind::End, QString(), sql.size(), sql.size()});
    return tokens;
}

QString Unquoted(const TToken& token)
{
    if (token.Kind != TTokenKind::Name)
        return token.Text;
    return token.Text.mid(1, token.Text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
}

class TReader {
public:
    TReader(const QString& sql, const TQdFieldSource& fields)
        : m_sql(sql), m_tokens(Tokenize(sql)), m_fields(fields) {}

    TQdQuery Read()
    {
        if (At().Kind == TTokenKind::End)
            return m_query;
        Expect("SELECT");
        m_query.Distinct = Accept("DISTINCT");
        ReadSelectItems();
        Expect("FROM");
        ReadSources();
        if (Accept("WHERE"))
            ReadConditions(StopWords({"GROUP", "HAVING", "ORDER"}), true);
        if (Accept("GROUP")) {
            Expect("BY");
            for (const auto& [from, to] : Items(StopWords({"HAVING", "ORDER"})))
                ColumnFor(Text(from, to)).GroupBy = true;
        }
        if (Accept("HAVING"))
            ReadConditions(StopWords({"ORDER"}), false);
        if (Accept("ORDER")) {
            Expect("BY");
            int order = 0;
            for (auto [from, to] : Items(StopWords({}))) {
                TQdSortType type = TQdSortType::Ascending;
                if (to - from > 1 && IsWord(to - 1, "DESC"))
                    type = TQdSortType::Descending, --to;
                else if (to - from > 1 && IsWord(to - 1, "ASC"))
                    --to;
                TQdColumn& column = ColumnFor(Text(from, to));
                column.SortType = type;
                column.SortOrder = ++order;
            }
        }
        if (At().Kind != TTokenKind::End)
            Fail(m_pos);
        return m_query;
    }

private:
    using TRange = std::pair<std::size_t, std::size_t>;   // token indexes [from, to)

    const TToken& At(std::size_t i) const { return m_tokens[std::min(i, m_tokens.size() - 1)]; }
    const TToken& At() const { return At(m_pos); }
    bool IsWord(std::size_t i, const char* word) const
    {
        return At(i).Kind == TTokenKind::Word && At(i).Text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool Accept(const char* word)
    {
        if (!IsWord(m_pos, word))
            return false;
        ++m_pos;
        return true;
    }
    void Expect(const char* word)
    {
        if (!Accept(word))
            Fail(m_pos);
    }
    [[noreturn]] void Fail(std::size_t i) const
    {
        const TToken& token = At(i);
        const qsizetype lineStart = m_sql.lastIndexOf(u'\n', token.Start - 1) + 1;
        const int line = int(m_sql.first(token.Start).count(u'\n')) + 1;
        const QString shown = token.Kind == TTokenKind::End ? QString() : token.Text;
        throw EVgError(QdFormat(QdText("acQBUnexpectedTokenAt"),
                                {shown, QString::number(line), QString::number(token.Start - lineStart + 1)}));
    }
    QString Text(std::size_t from, std::size_t to) const
    {
        if (to <= from)
            Fail(from);
        return m_sql.mid(At(from).Start, At(to - 1).End - At(from).Start);
    }

    // Whether the token at i ends the current part: a stop word or the end, outside parentheses.
    std::function<bool(std::size_t)> StopWords(std::initializer_list<const char*> words) const
    {
        std::vector<const char*> list(words);
        return [this, list](std::size_t i) {
            if (At(i).Kind == TTokenKind::End)
                return true;
            for (const char* word : list)
                if (IsWord(i, word))
                    return true;
            return false;
        };
    }

    // Token ranges separated by top-level commas, up to a stop; sub-queries and UNION are
    // beyond the subset.
    std::vector<TRange> Items(const std::function<bool(std::size_t)>& stop)
    {
        std::vector<TRange> items;
        std::size_t from = m_pos;
        int depth = 0;
        for (;; ++m_pos) {
            const TToken& token = At();
            if (IsWord(m_pos, "SELECT") || IsWord(m_pos, "UNION") || IsWord(m_pos, "WITH"))
                Fail(m_pos);
            if (token.Kind == TTokenKind::End && depth > 0)
                Fail(m_pos);
            if (depth == 0 && (stop(m_pos) || token.Kind == TTokenKind::Comma)) {
                if (m_pos == from)
                    Fail(m_pos);
                items.push_back({from, m_pos});
                if (token.Kind != TTokenKind::Comma)
                    return items;
                from = m_pos + 1;
                continue;
            }
            if (token.Text == u"(")
                ++depth;
            else if (token.Text == u")" && --depth < 0)
                Fail(m_pos);
        }
    }

    void ReadSelectItems()
    {
        for (auto [from, to] : Items(StopWords({"FROM"}))) {
            if (to - from == 1 && At(from).Text == u"*")
                continue;
            TQdColumn column;
            // "expression AS alias", or an alias written right after a name or a parenthesis.
            const bool aliasToken = At(to - 1).Kind == TTokenKind::Word || At(to - 1).Kind == TTokenKind::Name;
            if (to - from > 2 && IsWord(to - 2, "AS") && aliasToken) {
                column.Alias = Unquoted(At(to - 1));
                to -= 2;
            } else if (to - from > 1 && aliasToken
                       && (At(to - 2).Kind == TTokenKind::Word || At(to - 2).Kind == TTokenKind::Name || At(to - 2).Text == u")")) {
                column.Alias = Unquoted(At(to - 1));
                --to;
            }
            column.Expression = Text(from, to);
            m_query.Columns.push_back(column);
        }
    }

    bool IsJoinStart(std::size_t i) const
    {
        return IsWord(i, "JOIN") || IsWord(i, "INNER") || IsWord(i, "LEFT") || IsWord(i, "RIGHT")
               || IsWord(i, "FULL") || IsWord(i, "CROSS");
    }

    // A word that continues the statement after a source and so is never its alias.
    bool IsClauseWord(std::size_t i) const
    {
        static const char* const words[] = {"ON", "WHERE", "GROUP", "HAVING", "ORDER", "UNION", "EXCEPT",
                                            "INTERSECT", "LIMIT", "OFFSET", "FETCH", "FOR", "WINDOW",
                                            "NATURAL", "USING", "SELECT", "FROM"};
        if (IsJoinStart(i))
            return true;
        for (const char* word : words)
            if (IsWord(i, word))
                return true;
        return false;
    }

    bool IsIdentifier(std::size_t i) const { return At(i).Kind == TTokenKind::Word || At(i).Kind == TTokenKind::Name; }

    // name [. name] [[AS] alias]
    TQdDataSource& ReadSource()
    {
        if (!IsIdentifier(m_pos) || IsJoinStart(m_pos))
            Fail(m_pos);
        TQdObjectName object{QString(), Unquoted(At(m_pos++))};
        if (At().Text == u"." && IsIdentifier(m_pos + 1)) {
            object.Schema = object.Name;
            object.Name = Unquoted(At(m_pos + 1));
            m_pos += 2;
        }
        QString alias;
        if (Accept("AS")) {
            if (!IsIdentifier(m_pos))
                Fail(m_pos);
            alias = Unquoted(At(m_pos++));
        } else if (IsIdentifier(m_pos) && !IsClauseWord(m_pos)) {
            alias = Unquoted(At(m_pos++));
        }
        return m_query.AddSource(object, m_fields(object), alias);
    }

    void ReadSources()
    {
        ReadSource();
        for (;;) {
            if (At().Kind == TTokenKind::Comma) {
                ++m_pos;
                ReadSource();
                continue;
            }
            if (!IsJoinStart(m_pos))
                return;
            bool allFromLeft = false;
            bool allFromRight = false;
            bool cross = false;
            if (Accept("LEFT")) {
                allFromLeft = true;
                Accept("OUTER");
            } else if (Accept("RIGHT")) {
                allFromRight = true;
                Accept("OUTER");
            } else if (Accept("FULL")) {
                allFromLeft = allFromRight = true;
                Accept("OUTER");
            } else if (Accept("CROSS")) {
                cross = true;
            } else {
                Accept("INNER");
            }
            Expect("JOIN");
            const int placedBefore = m_query.Sources.back().Id;
            const int joined = ReadSource().Id;
            if (cross)
                continue;
            Expect("ON");
            const std::size_t from = m_pos;
            std::vector<TRange> conditions = Split(from, EndOfPart(), "AND");
            std::vector<TQdLink> links;
            for (const auto& [a, b] : conditions) {
                std::optional<TQdLink> link = FieldPair(a, b, joined);
                if (!link) {
                    links.clear();
                    break;
                }
                links.push_back(*link);
            }
            if (links.empty()) {
                TQdLink link;
                link.Left = placedBefore;
                link.Right = joined;
                link.Expression = Text(from, m_pos);
                links.push_back(link);
            }
            for (TQdLink& link : links) {
                // The flags name the sides as the join reads: left is what was written before.
                const bool newIsLeft = link.Left == joined;
                link.AllFromLeft = newIsLeft ? allFromRight : allFromLeft;
                link.AllFromRight = newIsLeft ? allFromLeft : allFromRight;
                m_query.Links.push_back(link);
            }
        }
    }

    // The end of a join condition or a WHERE/HAVING: the next part keyword or join, outside
    // parentheses. Moves m_pos there.
    std::size_t EndOfPart()
    {
        int depth = 0;
        for (;; ++m_pos) {
            if (At().Kind == TTokenKind::End) {
                if (depth > 0)
                    Fail(m_pos);
                return m_pos;
            }
            if (IsWord(m_pos, "SELECT") || IsWord(m_pos, "UNION") || IsWord(m_pos, "WITH"))
                Fail(m_pos);
            if (depth == 0 && (IsJoinStart(m_pos) || IsWord(m_pos, "WHERE") || IsWord(m_pos, "GROUP")
                               || IsWord(m_pos, "HAVING") || IsWord(m_pos, "ORDER") || At().Kind == TTokenKind::Comma))
                return m_pos;
            if (At().Text == u"(")
                ++depth;
            else if (At().Text == u")" && --depth < 0)
                Fail(m_pos);
        }
    }

    // [from, to) cut at a top-level word; an AND of a BETWEEN stays with it.
    std::vector<TRange> Split(std::size_t from, std::size_t to, const char* word) const
    {
        std::vector<TRange> parts;
        int depth = 0;
        bool between = false;
        std::size_t start = from;
        for (std::size_t i = from; i < to; ++i) {
            if (At(i).Text == u"(")
                ++depth;
            else if (At(i).Text == u")")
                --depth;
            else if (depth == 0 && IsWord(i, "BETWEEN"))
                between = true;
            else if (depth == 0 && IsWord(i, word)) {
                if (between && QLatin1String(word) == QLatin1String("AND")) {
                    between = false;
                    continue;
                }
                if (i == start)
                    Fail(i);
                parts.push_back({start, i});
                start = i + 1;
            }
        }
        if (start >= to)
            Fail(to);
        parts.push_back({start, to});
        return parts;
    }

    // A source named by the tokens [from, to) ("alias", "name" or "schema.name").
    const TQdDataSource* SourceNamed(std::size_t from, std::size_t to) const
    {
        QStringList parts;
        for (std::size_t i = from; i < to; ++i) {
            if (i % 2 == (from % 2) ? !IsIdentifier(i) : At(i).Text != u".")
                return nullptr;
            if (IsIdentifier(i))
                parts << Unquoted(At(i));
        }
        for (const TQdDataSource& source : m_query.Sources) {
            if (source.HasAlias()) {
                if (parts.size() == 1 && parts[0].compare(source.Alias, Qt::CaseInsensitive) == 0)
                    return &source;
                continue;
            }
            const bool byName = parts.size() == 1 && parts[0].compare(source.Object.Name, Qt::CaseInsensitive) == 0;
            const bool bySchema = parts.size() == 2 && parts[0].compare(source.Object.Schema, Qt::CaseInsensitive) == 0
                                  && parts[1].compare(source.Object.Name, Qt::CaseInsensitive) == 0;
            if (byName || bySchema)
                return &source;
        }
        return nullptr;
    }

    // source "." field = source "." field, one side being the joined source.
    std::optional<TQdLink> FieldPair(std::size_t from, std::size_t to, int joined) const
    {
        std::size_t eq = from;
        while (eq < to && At(eq).Text != u"=")
            ++eq;
        if (eq == to || eq - from < 3 || to - eq < 4)
            return std::nullopt;
        const auto side = [this](std::size_t a, std::size_t b) -> std::optional<std::pair<int, QString>> {
            if (!IsIdentifier(b - 1) || At(b - 2).Text != u".")
                return std::nullopt;
            const TQdDataSource* source = SourceNamed(a, b - 2);
            if (!source)
                return std::nullopt;
            return std::make_pair(source->Id, Unquoted(At(b - 1)));
        };
        const auto left = side(from, eq);
        const auto right = side(eq + 1, to);
        if (!left || !right || left->first == right->first || (left->first != joined && right->first != joined))
            return std::nullopt;
        TQdLink link;
        link.Left = left->first;
        link.LeftField = left->second;
        link.Right = right->first;
        link.RightField = right->second;
        return link;
    }

    TQdColumn& ColumnFor(const QString& expression)
    {
        if (TQdColumn* column = m_query.FindColumn(expression))
            return *column;
        TQdColumn column;
        column.Output = false;
        column.Expression = expression;
        m_query.Columns.push_back(column);
        return m_query.Columns.back();
    }

    // Conditions OR-ed at the top (WHERE only), AND-ed inside; each "expression operator ..."
    // becomes the criteria of the expression's row in its column.
    void ReadConditions(const std::function<bool(std::size_t)>& stop, bool orAllowed)
    {
        const std::size_t from = m_pos;
        int depth = 0;
        for (; !(depth == 0 && stop(m_pos)); ++m_pos) {
            if (At().Kind == TTokenKind::End || IsWord(m_pos, "SELECT") || IsWord(m_pos, "UNION"))
                Fail(m_pos);
            if (At().Text == u"(")
                ++depth;
            else if (At().Text == u")" && --depth < 0)
                Fail(m_pos);
        }
        const std::vector<TRange> groups = Split(from, m_pos, "OR");
        if (!orAllowed && groups.size() > 1)
            Fail(groups[1].first - 1);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            auto [a, b] = groups[g];
            if (groups.size() > 1 && At(a).Text == u"(" && At(b - 1).Text == u")" && Split(a + 1, b - 1, "OR").size() == 1)
                ++a, --b;
            for (const auto& [c, d] : Split(a, b, "AND"))
                PlaceCondition(c, d, g);
        }
    }

    void PlaceCondition(std::size_t from, std::size_t to, std::size_t group)
    {
        std::size_t op = from;
        int depth = 0;
        for (; op < to; ++op) {
            if (At(op).Text == u"(")
                ++depth;
            else if (At(op).Text == u")")
                --depth;
            else if (depth == 0 && op > from
                     && (At(op).Text == u"=" || At(op).Text == u"<" || At(op).Text == u">" || At(op).Text == u"!"
                         || IsWord(op, "LIKE") || IsWord(op, "NOT") || IsWord(op, "IS") || IsWord(op, "IN")
                         || IsWord(op, "BETWEEN")))
                break;
        }
        if (op == to)
            Fail(from);
        const QString expression = Text(from, op);
        const QString criteria = Text(op, to);
        TQdColumn* column = m_query.FindColumn(expression);
        // A second condition on one expression in the same column needs a row of its own.
        const auto slot = [group](TQdColumn& c) -> QString& {
            if (group == 0)
                return c.Criteria;
            while (c.OrCriteria.size() < qsizetype(group))
                c.OrCriteria << QString();
            return c.OrCriteria[qsizetype(group) - 1];
        };
        if (!column || !slot(*column).isEmpty()) {
            TQdColumn added;
            added.Output = false;
            added.Expression = expression;
            m_query.Columns.push_back(added);
            column = &m_query.Columns.back();
        }
        slot(*column) = criteria;
    }

    const QString& m_sql;
    std::vector<TToken> m_tokens;
    const TQdFieldSource& m_fields;
    TQdQuery m_query;
    std::size_t m_pos = 0;
};

} // namespace

TQdQuery ReadDesignedSQL(const QString& sql, const TQdFieldSource& fields)
{
    return TReader(sql, fields).Read();
}
