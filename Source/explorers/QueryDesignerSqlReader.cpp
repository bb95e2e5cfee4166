/*
 * Reads one SELECT of the designer's subset back into a design, token by token. ReadDesignedSQL
 * builds a TReader over the tokenized text; Read first screens the whole token list, refusing
 * unsupported constructs and cutting at the first ";", then walks the parts in fixed order (select
 * items, FROM sources and joins, WHERE, GROUP BY, HAVING, ORDER BY), filling one TQdQuery.
 * Conditions are recorded as they are placed and checked against where the writer would put them
 * only after the whole text is read, as is the source order against QdSourceWritingOrder. Every
 * refusal goes through Fail, which throws EVgError with the token's line and column.
 */
#include "Common/SQLReservedWords.h"
#include "Common/VgError.h"
#include "core/CatalogNames.h"
#include "explorers/QueryDesignerSql.h"
#include "explorers/QueryDesignerSqlTokens.h"
#include "platform/querydesigner/QdLanguage.h"

#include <QSet>

#include <optional>

namespace {

using TKind = TQdTokenKind;

// What the design has no place for, as the refusal names it.
const char* const SubQuery = "副問い合わせ";
const char* const DerivedTable = "FROM 句の副問い合わせ（派生テーブル）";
// These two are appended after the offending keyword, upper-cased, in the refusal.
const char* const RowLimit = "（行数の制限）";
const char* const SetOperation = "（問い合わせの結合）";

// Read resets neither m_pos, m_query nor m_placed, so each text gets a new reader, as
// ReadDesignedSQL does.
class TReader {
public:
    // The text, field source and name writer are held by reference and must outlive the reader;
    // the tokens are its own copy, since Screen edits them.
    TReader(const QString& sql, const TQdFieldSource& fields, const TQdNameWriter& names)
        : m_sql(sql), m_tokens(QdTokenize(sql)), m_fields(fields), m_names(names) {}

    TQdQuery Read()
    {
        // Screen runs first, since it may cut the token list at a ";" and every later index refers
        // to the cut list.
        Screen();
        // A text of only ";" is cut by Screen down to the End token and, like an empty text, gives
        // an empty design.
        if (At().Kind == TKind::End)
            return m_query;
        Expect("SELECT");
        m_query.Distinct = Accept("DISTINCT");
        if (!m_query.Distinct)
            Accept("ALL");
        ReadSelectItems();
        // The token after the select items, the FROM keyword when present, is where a refused
        // source order is reported.
        const std::size_t from = m_pos;
        if (Accept("FROM"))
            ReadSources();
        if (Accept("WHERE"))
            ReadConditions(StopWords({"GROUP", "HAVING", "ORDER"}), false);
        if (Accept("GROUP")) {
            Expect("BY");
            // Each GROUP BY item marks the column with the same expression text, adding a hidden
            // column when FindColumn finds none.
            for (const auto& [a, b] : Items(StopWords({"HAVING", "ORDER"})))
                ColumnFor(Text(a, b)).GroupBy = true;
        }
        if (Accept("HAVING"))
            ReadConditions(StopWords({"ORDER"}), true);
        if (Accept("ORDER")) {
            Expect("BY");
            ReadSortItems();
        }
        // Anything left over is refused; for example in "SELECT a FROM t x y" the source ends at
        // alias x and y remains.
        if (At().Kind != TKind::End)
            Fail(m_pos);
        // Both checks wait for the whole text: GROUP BY, which decides where criteria belong,
        // comes after WHERE, and the source order needs every link.
        CheckConditionPlaces();
        CheckSourceOrder(from);
        return m_query;
    }

private:
    using TRange = std::pair<std::size_t, std::size_t>;   // token indexes [from, to)

    // Indexes past the end read the last token, so lookahead such as i + 1 needs no range check.
    const TQdToken& At(std::size_t i) const { return m_tokens[std::min(i, m_tokens.size() - 1)]; }
    const TQdToken& At() const { return At(m_pos); }
    // A word after "." is a name part, so in "t.order" the second word is not the ORDER keyword.
    bool AfterDot(std::size_t i) const { return i > 0 && At(i - 1).Text == u"."; }
    // A keyword: a word not written as the part of a qualified name.
    bool IsWord(std::size_t i, const char* word) const
    {
        return At(i).Kind == TKind::Word && !AfterDot(i)
               && At(i).Text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool IsAnyWord(std::size_t i, std::initializer_list<const char*> words) const
    {
        return std::any_of(words.begin(), words.end(), [&](const char* word) { return IsWord(i, word); });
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

    // The pack's token error, and a line naming the construct when it has a name.
    [[noreturn]] void Fail(std::size_t i, const QString& construct = QString()) const
    {
        const TQdToken& token = At(i);
        const qsizetype lineStart = m_sql.lastIndexOf(u'\n', token.Start - 1) + 1;
        const int line = int(m_sql.first(token.Start).count(u'\n')) + 1;
        // The End token is shown as an empty text.
        const QString shown = token.Kind == TKind::End ? QString() : token.Text;
        QString message = QdFormat(QdText("acQBUnexpectedTokenAt"),
                                   {shown, QString::number(line), QString::number(token.Start - lineStart + 1)});
        if (!construct.isEmpty())
            message += QStringLiteral("\nビジュアルクエリーデザイナは %1 を扱えません。").arg(construct);
        throw EVgError(message);
    }
    [[noreturn]] void Fail(std::size_t i, const char* construct) const { Fail(i, QString::fromUtf8(construct)); }

    // The original text from the range's first to its last token is kept, spacing included; an
    // empty range is refused at its start.
    QString Text(std::size_t from, std::size_t to) const
    {
        if (to <= from)
            Fail(from);
        return m_sql.mid(At(from).Start, At(to - 1).End - At(from).Start);
    }

    // A name as the server stores it: quoted, as written inside the quotes; unquoted, folded.
    QString NameOf(std::size_t i) const
    {
        const TQdToken& token = At(i);
        if (token.Kind != TKind::Name)
            return FoldUnquotedName(token.Text, m_names.DbmsName);
        const QString quote = token.Text.first(1);
        // The quote is the first character; doubled quotes inside are undoubled, so "a""b" gives
        // a"b.
        return token.Text.mid(1, token.Text.size() - 2).replace(quote + quote, quote);
    }

    // A quoted name, or a word shaped as a name that is none of the words a SELECT is built of.
    bool IsName(std::size_t i) const
    {
        static const QSet<QString> keywords = {
            "SELECT", "FROM", "WHERE", "GROUP", "BY", "HAVING", "ORDER", "AS", "ON", "JOIN", "INNER", "LEFT",
            "RIGHT", "FULL", "OUTER", "CROSS", "NATURAL", "USING", "AND", "OR", "NOT", "IS", "IN", "LIKE",
            "BETWEEN", "NULL", "CASE", "WHEN", "THEN", "ELSE", "END", "DISTINCT", "ALL", "UNION", "EXCEPT",
            "INTERSECT", "LIMIT", "OFFSET", "FETCH", "ASC", "DESC", "TRUE", "FALSE", "COLLATE", "ESCAPE", "EXISTS"};
        const TQdToken& token = At(i);
        if (token.Kind == TKind::Name)
            return true;
        if (token.Kind != TKind::Word || keywords.contains(token.Text.toUpper()))
            return false;
        // The first character must be a letter or "_"; later ones may also be digits or "$": "x1$"
        // is a name, "1x" and "$x" are not.
        for (qsizetype c = 0; c < token.Text.size(); ++c) {
            const QChar ch = token.Text[c];
            const bool letter = ch.isLetter() || ch == u'_';
            if (!letter && !(c > 0 && (ch.isDigit() || ch == u'$')))
                return false;
        }
        return true;
    }

    // How the token at i nests what follows: parentheses, and CASE ... END.
    int Nesting(std::size_t i) const
    {
        if (At(i).Text == u"(" || IsWord(i, "CASE"))
            return 1;
        if (At(i).Text == u")" || IsWord(i, "END"))
            return -1;
        return 0;
    }

    // Cuts the tokens at the statement's ";" and refuses, at its first token, each construct
    // the design has no place for, so that what follows reads only the subset.
    void Screen()
    {
        // Only parentheses count here, not CASE, and a SELECT is refused at any depth before the
        // depth test.
        int depth = 0;
        const char* clause = "";   // the top-level part being read
        for (std::size_t i = 0; i < m_tokens.size(); ++i) {
            const TQdToken& token = m_tokens[i];
            // Only more ";" may follow; the list is then cut and an End token put at the ";", so
            // later errors at the end point there.
            if (token.Kind == TKind::Semicolon) {
                for (std::size_t j = i + 1; j < m_tokens.size(); ++j) {
                    if (m_tokens[j].Kind != TKind::Semicolon && m_tokens[j].Kind != TKind::End)
                        Fail(j, "複数の文（読めるのは SELECT 文 1 つだけです）");
                }
                m_tokens.resize(i);
                m_tokens.push_back({TKind::End, QString(), token.Start, token.Start});
                return;
            }
            // The first token must be SELECT unless the text is empty.
            if (i == 0 && token.Kind != TKind::End && !IsWord(0, "SELECT"))
                Fail(0, IsWord(0, "WITH") ? "WITH 句（共通テーブル式）" : "SELECT 文以外の文");
            if (token.Text == u"(")
                ++depth;
            else if (token.Text == u")")
                --depth;
            if (token.Kind != TKind::Word || AfterDot(i))
                continue;
            if (token.Text.startsWith(u'['))
                Fail(i, "角括弧で囲んだ名前");
            // Any later SELECT nests: after a top-level FROM it is a derived table, as in "FROM
            // (SELECT ...)", else a sub-query, as in "WHERE x IN (SELECT ...)".
            if (i > 0 && IsWord(i, "SELECT"))
                Fail(i, qstrcmp(clause, "FROM") == 0 ? DerivedTable : SubQuery);
            // Only top-level words are checked below; the same words inside parentheses pass.
            if (depth > 0)
                continue;
            const QString word = token.Text.toUpper();
            if (IsAnyWord(i, {"UNION", "INTERSECT", "EXCEPT", "MINUS"}))
                Fail(i, word + QString::fromUtf8(SetOperation));
            // TOP counts only right after SELECT, DISTINCT or ALL; i - 1 exists because token 0 is
            // SELECT.
            if (IsWord(i, "TOP") && IsAnyWord(i - 1, {"SELECT", "DISTINCT", "ALL"}))
                Fail(i, word + QString::fromUtf8(RowLimit));
            if (IsAnyWord(i, {"LIMIT", "OFFSET", "FETCH"}))
                Fail(i, word + QString::fromUtf8(RowLimit));
            if (IsWord(i, "DISTINCT") && IsWord(i + 1, "ON"))
                Fail(i, "DISTINCT ON");
            if (IsWord(i, "NULLS"))
                Fail(i, "NULLS FIRST / NULLS LAST");
            if (IsWord(i, "NATURAL"))
                Fail(i, "NATURAL JOIN");
            if (IsWord(i, "USING"))
                Fail(i, "USING による結合");
            if (IsAnyWord(i, {"INTO", "WINDOW", "FOR"}))
                Fail(i, word + QStringLiteral(" 句"));
            // Only top-level part keywords move clause, which the sub-query check above reads.
            for (const char* part : {"SELECT", "FROM", "WHERE", "GROUP", "HAVING", "ORDER"}) {
                if (IsWord(i, part))
                    clause = part;
            }
        }
    }

    // Whether the token at i ends the current part: a stop word or the end, outside nesting.
    std::function<bool(std::size_t)> StopWords(std::initializer_list<const char*> words) const
    {
        // The words are copied because the initializer list's array ends with this call while the
        // returned function lives on; depth is the caller's check.
        std::vector<const char*> list(words);
        return [this, list](std::size_t i) {
            if (At(i).Kind == TKind::End)
                return true;
            for (const char* word : list)
                if (IsWord(i, word))
                    return true;
            return false;
        };
    }

    // Token ranges separated by top-level commas, up to a stop.
    std::vector<TRange> Items(const std::function<bool(std::size_t)>& stop)
    {
        // Leaves m_pos on the stop token, unconsumed. For "a, f(b, c) FROM" the comma inside f is
        // nested, giving two items; an empty item, as in "a,, b" or a leading comma, is refused.
        std::vector<TRange> items;
        std::size_t from = m_pos;
        int depth = 0;
        for (;; ++m_pos) {
            const TQdToken& token = At();
            // An open parenthesis or CASE reaching the end is refused.
            if (token.Kind == TKind::End && depth > 0)
                Fail(m_pos);
            if (depth == 0 && (stop(m_pos) || token.Kind == TKind::Comma)) {
                if (m_pos == from)
                    Fail(m_pos);
                items.push_back({from, m_pos});
                if (token.Kind != TKind::Comma)
                    return items;
                from = m_pos + 1;
                continue;
            }
            depth += Nesting(m_pos);
            if (depth < 0)
                Fail(m_pos);
        }
    }

    // Whether [from, to) is a whole operand an alias may follow without AS: a (qualified) name,
    // a literal, a number, a parenthesis or a CASE ... END. After anything else ("a - b",
    // "a IS NULL") the last word belongs to the expression.
    bool TakesBareAlias(std::size_t from, std::size_t to) const
    {
        // For the name test the tokens must alternate name and "." and be odd in count: "t.x"
        // passes, "a - b" fails at "-".
        const TQdToken& last = At(to - 1);
        if (last.Text == u")" || last.Kind == TKind::Literal || (last.Kind == TKind::Word && last.Text[0].isDigit()))
            return true;
        if (IsWord(to - 1, "END"))
            return IsWord(from, "CASE");
        for (std::size_t i = from; i < to; ++i) {
            if ((i - from) % 2 == 0 ? !IsName(i) : At(i).Text != u".")
                return false;
        }
        return (to - from) % 2 == 1;
    }

    void ReadSelectItems()
    {
        // Items stop at FROM or the end, so m_pos is left on FROM.
        const std::vector<TRange> items = Items(StopWords({"FROM"}));
        for (auto [from, to] : items) {
            // "*" alone is what the designer writes for a design without output rows.
            if (items.size() == 1 && to - from == 1 && At(from).Text == u"*")
                continue;
            TQdColumn column;
            // An alias after AS is taken first; a bare alias must be a name, not a reserved word,
            // after a whole operand. "t.x amount" gives alias amount, but in "price * qty total"
            // all of it stays the expression.
            if (to - from > 2 && IsWord(to - 2, "AS") && IsName(to - 1)) {
                column.Alias = NameOf(to - 1);
                to -= 2;
            } else if (to - from > 1 && IsName(to - 1) && !IsSqlReservedWord(At(to - 1).Text)
                       && TakesBareAlias(from, to - 1)) {
                column.Alias = NameOf(to - 1);
                --to;
            }
            column.Expression = Text(from, to);
            m_query.Columns.push_back(column);
        }
    }

    void ReadSortItems()
    {
        // order counts only the sorts taken, from 1: "ORDER BY a, b DESC, a" gives a ascending 1,
        // b descending 2, and drops the second a.
        int order = 0;
        for (auto [from, to] : Items(StopWords({}))) {
            TQdSortType type = TQdSortType::Ascending;
            // ASC or DESC is stripped only when something precedes it.
            if (to - from > 1 && IsWord(to - 1, "DESC"))
                type = TQdSortType::Descending, --to;
            else if (to - from > 1 && IsWord(to - 1, "ASC"))
                --to;
            // Sorting again by the same expression changes nothing: the first sort stands.
            const QString expression = Text(from, to);
            TQdColumn* sorted = m_query.FindColumn(expression);
            if (sorted && sorted->SortType != TQdSortType::None)
                continue;
            // An expression no column has yet gets a hidden column.
            TQdColumn& column = ColumnFor(expression);
            column.SortType = type;
            column.SortOrder = ++order;
        }
    }

    // JOIN, or a join kind before JOIN (LEFT( ... ) is a function).
    bool IsJoinStart(std::size_t i) const
    {
        if (IsWord(i, "JOIN"))
            return true;
        return IsAnyWord(i, {"INNER", "LEFT", "RIGHT", "FULL", "CROSS"}) && IsAnyWord(i + 1, {"JOIN", "OUTER"});
    }

    // A word that continues the statement after a source and so is never its alias.
    bool IsClauseWord(std::size_t i) const
    {
        return IsJoinStart(i) || IsAnyWord(i, {"ON", "WHERE", "GROUP", "HAVING", "ORDER"});
    }

    // name [. name] [[AS] alias]
    TQdDataSource& ReadSource()
    {
        if (!IsName(m_pos) || IsJoinStart(m_pos))
            Fail(m_pos);
        // One name part is the object name; with a "." and a second part the first becomes the
        // schema.
        TQdObjectName object{QString(), NameOf(m_pos++)};
        if (At().Text == u"." && IsName(m_pos + 1)) {
            object.Schema = object.Name;
            object.Name = NameOf(m_pos + 1);
            m_pos += 2;
        }
        QString alias;
        if (Accept("AS")) {
            if (!IsName(m_pos))
                Fail(m_pos);
            alias = NameOf(m_pos++);
        } else if (IsName(m_pos) && !IsClauseWord(m_pos)) {
            alias = NameOf(m_pos++);
        }
        // The object's fields come from the field source; the returned reference lies in the
        // design's source list, so callers read its Id at once.
        return m_query.AddSource(object, m_fields(object), alias);
    }

    void ReadSources()
    {
        ReadSource();
        for (;;) {
            // Comma-separated sources are added with no link.
            if (At().Kind == TKind::Comma) {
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
            // The most recent source before this join, whether joined or comma-separated, is the
            // side a hand-written condition ties to.
            const int placedBefore = m_query.Sources.back().Id;
            const int joined = ReadSource().Id;
            // CROSS JOIN adds the source with no link and takes no ON.
            if (cross)
                continue;
            Expect("ON");
            const std::size_t from = m_pos;
            // EndOfPart moves m_pos past the condition; the condition is cut at top-level AND.
            std::vector<TRange> conditions = Split(from, EndOfPart(), "AND");
            std::vector<TQdLink> links;
            for (const auto& [a, b] : conditions) {
                // All or nothing: if any part is not a field pair on the joined source, the whole
                // ON text becomes one link's expression, so "ON a.id = b.id AND b.x > 0" becomes
                // one expression link.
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
                // For "t1 LEFT JOIN t2 ON t2.id = t1.id" the pair has Left t2, the joined source,
                // so AllFromRight is set: the flag stays on t1, written before.
                link.AllFromLeft = newIsLeft ? allFromRight : allFromLeft;
                link.AllFromRight = newIsLeft ? allFromLeft : allFromRight;
                m_query.Links.push_back(link);
            }
        }
    }

    // The end of a join condition: the next part keyword or join, outside nesting. Moves m_pos
    // there.
    std::size_t EndOfPart()
    {
        // A comma ends the condition too, so a following ", c" adds another source; an open
        // nesting at the end is refused.
        int depth = 0;
        for (;; ++m_pos) {
            if (At().Kind == TKind::End) {
                if (depth > 0)
                    Fail(m_pos);
                return m_pos;
            }
            if (depth == 0 && (IsJoinStart(m_pos) || IsAnyWord(m_pos, {"WHERE", "GROUP", "HAVING", "ORDER"})
                               || At().Kind == TKind::Comma))
                return m_pos;
            depth += Nesting(m_pos);
            if (depth < 0)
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
            depth += Nesting(i);
            if (depth != 0)
                continue;
            // The first AND after a BETWEEN is its own: "x BETWEEN 1 AND 5 AND y = 2" gives two
            // parts. An empty part, from a leading, trailing or doubled word, is refused.
            if (IsWord(i, "BETWEEN"))
                between = true;
            else if (IsWord(i, word)) {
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

    // Whether the "(" at from closes at to - 1.
    bool Enclosed(std::size_t from, std::size_t to) const
    {
        if (At(from).Text != u"(" || At(to - 1).Text != u")")
            return false;
        // The depth must not fall to 0 before the last token: "(a) OR (b)" closes early and is not
        // enclosed.
        int depth = 0;
        for (std::size_t i = from; i < to - 1; ++i) {
            depth += Nesting(i);
            if (depth == 0)
                return false;
        }
        return true;
    }

    // A source named by the tokens [from, to) ("alias", "name" or "schema.name").
    const TQdDataSource* SourceNamed(std::size_t from, std::size_t to) const
    {
        QStringList parts;
        for (std::size_t i = from; i < to; ++i) {
            if ((i - from) % 2 == 0 ? !IsName(i) : At(i).Text != u".")
                return nullptr;
            if (IsName(i))
                parts << NameOf(i);
        }
        // A source with an alias is found only by that alias, case-insensitively; one without by
        // its name or schema.name. With "FROM orders o", "o" finds it and "orders" does not.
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
        // The first "=" token splits the sides; each needs at least three tokens, as "t . f".
        while (eq < to && At(eq).Text != u"=")
            ++eq;
        if (eq == to || eq - from < 3 || to - eq < 4)
            return std::nullopt;
        const auto side = [this](std::size_t a, std::size_t b) -> std::optional<std::pair<int, QString>> {
            // The last token is the field; the tokens before its "." name the source.
            if (!IsName(b - 1) || At(b - 2).Text != u".")
                return std::nullopt;
            const TQdDataSource* source = SourceNamed(a, b - 2);
            if (!source)
                return std::nullopt;
            return std::make_pair(source->Id, NameOf(b - 1));
        };
        const auto left = side(from, eq);
        const auto right = side(eq + 1, to);
        // Both sides must name different sources, one of them the joined one.
        if (!left || !right || left->first == right->first || (left->first != joined && right->first != joined))
            return std::nullopt;
        TQdLink link;
        link.Left = left->first;
        link.LeftField = left->second;
        link.Right = right->first;
        link.RightField = right->second;
        return link;
    }

    // The reference lies in Columns and holds only until the next column is added.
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
    void ReadConditions(const std::function<bool(std::size_t)>& stop, bool having)
    {
        const std::size_t from = m_pos;
        int depth = 0;
        // Scans to the stop at depth 0; an open nesting at the end, or a stray ")", is refused.
        for (; !(depth == 0 && stop(m_pos)); ++m_pos) {
            if (At().Kind == TKind::End)
                Fail(m_pos);
            depth += Nesting(m_pos);
            if (depth < 0)
                Fail(m_pos);
        }
        // Each top-level OR starts a group: group 0 fills Criteria, group g fills OrCriteria[g -
        // 1].
        const std::vector<TRange> groups = Split(from, m_pos, "OR");
        if (having && groups.size() > 1)
            Fail(groups[1].first - 1, "HAVING の OR");
        for (std::size_t g = 0; g < groups.size(); ++g) {
            auto [a, b] = groups[g];
            // With several groups, one wholly in parentheses with no OR inside is unwrapped: "(a =
            // 1 AND b = 2) OR c = 3" puts a and b in group 0. A single parenthesized condition is
            // not, and PlaceCondition refuses it.
            if (groups.size() > 1 && Enclosed(a, b) && Split(a + 1, b - 1, "OR").size() == 1)
                ++a, --b;
            for (const auto& [c, d] : Split(a, b, "AND"))
                PlaceCondition(c, d, g, having);
        }
    }

    void PlaceCondition(std::size_t from, std::size_t to, std::size_t group, bool having)
    {
        std::size_t op = from;
        int depth = 0;
        // The operator is the first top-level comparison sign or word after the first token:
        // "price BETWEEN 1 AND 5" gives expression "price" and criteria "BETWEEN 1 AND 5"; "a NOT
        // LIKE 'x'" splits before NOT.
        for (; op < to; ++op) {
            depth += Nesting(op);
            if (depth == 0 && op > from
                && (At(op).Text == u"=" || At(op).Text == u"<" || At(op).Text == u">" || At(op).Text == u"!"
                    || IsAnyWord(op, {"LIKE", "NOT", "IS", "IN", "BETWEEN"})))
                break;
        }
        if (op == to)
            Fail(from, "比較の形でない条件（括弧で囲んだ条件、NOT (...) など）");
        const QString expression = Text(from, op);
        const QString criteria = Text(op, to);
        // Recorded with its first token so CheckConditionPlaces can report it once GROUP BY is
        // known.
        m_placed.push_back({from, expression, having});
        TQdColumn* column = m_query.FindColumn(expression);
        // A second condition on one expression in the same column needs a row of its own.
        const auto slot = [group](TQdColumn& c) -> QString& {
            if (group == 0)
                return c.Criteria;
            // Earlier OR rows are padded with empty criteria.
            while (c.OrCriteria.size() < qsizetype(group))
                c.OrCriteria << QString();
            return c.OrCriteria[qsizetype(group) - 1];
        };
        // "a > 1 AND a < 5" gives two rows for a, criteria "> 1" and "< 5"; with OR instead, the
        // second fills the first row's empty OR slot.
        if (!column || !slot(*column).isEmpty()) {
            TQdColumn added;
            added.Output = false;
            added.Expression = expression;
            m_query.Columns.push_back(added);
            column = &m_query.Columns.back();
        }
        slot(*column) = criteria;
    }

    // The design keeps criteria in grid rows, and the writer puts them in HAVING when the row
    // is an aggregate of a grouped design, else in WHERE: a condition that would move is
    // refused.
    void CheckConditionPlaces() const
    {
        // Grouped means any column is marked GROUP BY; each refusal points at the condition's
        // first token.
        const bool grouped = std::any_of(m_query.Columns.begin(), m_query.Columns.end(),
                                         [](const TQdColumn& c) { return c.GroupBy; });
        for (const TPlacedCondition& placed : m_placed) {
            if (placed.Having && !grouped)
                Fail(placed.Token, "GROUP BY のない HAVING");
            if (grouped && placed.Having != QdIsAggregate(placed.Expression))
                Fail(placed.Token, placed.Having ? "集計関数 (COUNT, SUM, AVG, MIN, MAX) で始まらない HAVING の条件"
                                                 : "集計関数で始まる WHERE の条件");
        }
    }

    // The FROM part is written in an order of its own; inner joins on field pairs mean the same
    // in any order, outer joins and hand-written conditions do not.
    void CheckSourceOrder(std::size_t fromToken) const
    {
        std::vector<int> read;
        for (const TQdDataSource& source : m_query.Sources)
            read.push_back(source.Id);
        // An order equal to the writing order passes whatever the joins.
        if (QdSourceWritingOrder(m_query) == read)
            return;
        // Otherwise any outer link or expression link is refused at the FROM token; inner
        // field-pair links may be reordered.
        for (const TQdLink& link : m_query.Links) {
            if (link.AllFromLeft || link.AllFromRight || !link.Expression.isEmpty())
                Fail(fromToken, "この順序の外部結合");
        }
    }

    // Token is the condition's first token index, where a refusal points.
    struct TPlacedCondition {
        std::size_t Token;
        QString Expression;
        bool Having;
    };

    const QString& m_sql;
    std::vector<TQdToken> m_tokens;
    const TQdFieldSource& m_fields;
    const TQdNameWriter& m_names;
    TQdQuery m_query;
    std::vector<TPlacedCondition> m_placed;
    // Index of the next unread token; readers advance it past what they take and leave it on the
    // stop.
    std::size_t m_pos = 0;
};

} // namespace

TQdQuery ReadDesignedSQL(const QString& sql, const TQdFieldSource& fields, const TQdNameWriter& names)
{
    // A fresh reader per text; its EVgError propagates to the caller.
    return TReader(sql, fields, names).Read();
}
