/*
 * Compiles a filter text into a tree of conditions and tests rows against it, and builds and edits
 * filter texts for callers. Tokenize turns the text into tokens that always end with an End token.
 * TParser reads them by recursive descent into TNode trees, converting each literal at compile
 * time to the form its field class compares with. TAdoFilter keeps the root, and Matches walks the
 * tree through Evaluate, asking the row callback for a column's value only when a condition needs
 * it. AdoFilterText writes names and literals in the syntax ReadToken reads back, and it appends
 * or removes top-level AND conditions.
 */
#include "platform/ado/AdoFilter.h"

#include "Common/VgError.h"
#include "platform/ado/AdoCellValue.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>
#include <optional>

namespace {

enum class TTokenKind { Word, Bracketed, String, Date, Number, Operator, Open, Close, End };

struct TToken {
    TTokenKind Kind = TTokenKind::End;
    QString Text;      // the word, the unquoted name or text, the operator
    // Offset of the token's first character after skipped spaces; RemoveLastCondition cuts the
    // text here.
    qsizetype Start = 0;
    // False only for a quoted, bracketed or '#' token that ran to the end of the text. The parser
    // rejects such tokens as names and values.
    bool Terminated = true; // a quote, bracket or '#' that was closed
};

bool IsWordChar(QChar c)
{
    // '.' and '$' count as word characters, so a.b is one Word token. A leading digit starts a
    // Number before this test is reached.
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'.';
}

bool IsAsciiDigit(const QString& text, qsizetype pos)
{
    // False past the end of the text, so callers can probe pos + 1 without checking the size.
    return pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9';
}

// The length of the number literal [-+]?(digits[.digits] | .digits)([eE][-+]?digits)? at pos, 0
// when none starts there. Scanned by hand: a regular expression matched at an offset checks the
// whole text first, which made a filter of many numbers take time by the square of its length.
qsizetype NumberLength(const QString& text, qsizetype start)
{
    // Examples: "12.5e3" gives 6, ".5" gives 2 and "1." gives 2 (the dot is taken with no fraction
    // digits), while "-." gives 0.
    qsizetype pos = start;
    if (pos < text.size() && (text[pos] == u'-' || text[pos] == u'+'))
        ++pos;
    const qsizetype integerStart = pos;
    while (IsAsciiDigit(text, pos))
        ++pos;
    if (pos > integerStart) {
        if (pos < text.size() && text[pos] == u'.')
            ++pos;
        while (IsAsciiDigit(text, pos))
            ++pos;
    } else {
        // With no integer digits, a number must be a dot followed by a digit.
        if (pos >= text.size() || text[pos] != u'.' || !IsAsciiDigit(text, pos + 1))
            return 0;
        pos += 2;
        while (IsAsciiDigit(text, pos))
            ++pos;
    }
    // The exponent is taken only when digits follow it, so "2e+" gives 1 and the "e+" is left for
    // the next token.
    if (pos < text.size() && (text[pos] == u'e' || text[pos] == u'E')) {
        qsizetype exponent = pos + 1;
        if (exponent < text.size() && (text[exponent] == u'-' || text[exponent] == u'+'))
            ++exponent;
        if (IsAsciiDigit(text, exponent)) {
            while (IsAsciiDigit(text, exponent))
                ++exponent;
            pos = exponent;
        }
    }
    return pos - start;
}

// Reads one token at pos. Never raises: unterminated quotes and brackets run to the end of the
// text, so half-typed filters can still be split.
TToken ReadToken(const QString& text, qsizetype& pos)
{
    // Spaces are skipped before Start is set, so Start points at the token itself. At the end of
    // the text the End token's Start is the text's size.
    while (pos < text.size() && text[pos].isSpace())
        ++pos;
    TToken token;
    token.Start = pos;
    if (pos >= text.size())
        return token;
    const QChar c = text[pos];
    // With doubling, a doubled closing character stands for one: 'it''s' reads as it's and [a]]b]
    // as a]b. Dates have no doubling, so the next '#' always closes. An unclosed token keeps the
    // rest of the text.
    auto readDelimited = [&](QChar close, bool doubling, TTokenKind kind) {
        ++pos;
        token.Kind = kind;
        token.Terminated = false;
        while (pos < text.size()) {
            if (text[pos] == close) {
                if (doubling && pos + 1 < text.size() && text[pos + 1] == close) {
                    token.Text += close;
                    pos += 2;
                    continue;
                }
                ++pos;
                token.Terminated = true;
                break;
            }
            token.Text += text[pos++];
        }
    };
    if (c == u'\'') {
        readDelimited(u'\'', true, TTokenKind::String);
    } else if (c == u'[') {
        readDelimited(u']', true, TTokenKind::Bracketed);
    } else if (c == u'#') {
        readDelimited(u'#', false, TTokenKind::Date);
    } else if (c == u'(') {
        token.Kind = TTokenKind::Open;
        token.Text = c;
        ++pos;
    } else if (c == u')') {
        token.Kind = TTokenKind::Close;
        token.Text = c;
        ++pos;
    } else if (c == u'<' || c == u'>' || c == u'=' || c == u'!') {
        token.Kind = TTokenKind::Operator;
        token.Text = c;
        ++pos;
        // The two-character forms are <=, >=, ==, != and <>. "==" becomes one token, but the
        // parser's table does not list it, so it is rejected there.
        if (pos < text.size() && (text[pos] == u'=' || (c == u'<' && text[pos] == u'>'))) {
            token.Text += text[pos];
            ++pos;
        }
    } else if (c.isDigit() || ((c == u'-' || c == u'+' || c == u'.') && pos + 1 < text.size()
                               && (text[pos + 1].isDigit() || text[pos + 1] == u'.'))) {
        const qsizetype length = NumberLength(text, pos);
        token.Kind = TTokenKind::Number;
        token.Text = text.mid(pos, length);
        // qMax moves at least one character even when NumberLength finds no literal, e.g. "-.x"
        // yields a Number with empty text and the scan goes on.
        pos += qMax<qsizetype>(length, 1);
    } else if (IsWordChar(c)) {
        token.Kind = TTokenKind::Word;
        while (pos < text.size() && IsWordChar(text[pos]))
            token.Text += text[pos++];
    } else {
        // A character the syntax has no use for: an operator token the parser rejects.
        token.Kind = TTokenKind::Operator;
        token.Text = c;
        ++pos;
    }
    return token;
}

std::vector<TToken> Tokenize(const QString& text)
{
    std::vector<TToken> tokens;
    qsizetype pos = 0;
    for (;;) {
        TToken token = ReadToken(text, pos);
        // The End token is pushed before the loop stops, so every token list ends with End and
        // Peek never indexes past it.
        tokens.push_back(token);
        if (token.Kind == TTokenKind::End)
            break;
    }
    return tokens;
}

bool IsKeyword(const TToken& token, const char* word)
{
    // Only Word tokens match, so a bracketed [AND] is a field name, not a keyword.
    return token.Kind == TTokenKind::Word && token.Text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

[[noreturn]] void Fail(const QString& detail)
{
    // Every parse error goes through here as an EVgError with the same fixed prefix.
    throw EVgError(QStringLiteral("フィルタ条件が正しくありません: %1").arg(detail));
}

std::optional<QDateTime> ParseDateTime(const QString& text)
{
    // Formats are tried in order and the first valid reading wins. Time-only formats are put on
    // the same fixed day StoredDateTime gives a stored time, so a time literal compares with a
    // stored time of day.
    const QString t = text.trimmed();
    // Before the common era, as the grid shows it ("0044/03/15 17:53:28 BC").
    if (const std::optional<AdoCellValue::TCommonEraTwin> twin = AdoCellValue::CommonEraTwin(t)) {
        // BC text is parsed as its common-era twin, and Original maps the result back; nullopt
        // when the twin does not parse.
        const std::optional<QDateTime> read = ParseDateTime(twin->Text);
        return read ? std::optional(twin->Original(*read)) : std::nullopt;
    }
    static const char* const formats[] = {"yyyy/MM/dd HH:mm:ss.zzz", "yyyy/MM/dd HH:mm:ss", "yyyy/MM/dd HH:mm",
                                          "yyyy/MM/dd", "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss",
                                          "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd",
                                          "yyyy/M/d H:mm:ss", "yyyy/M/d", "HH:mm:ss.zzz", "HH:mm:ss", "HH:mm"};
    for (const char* format : formats) {
        const QString f = QLatin1String(format);
        if (f.startsWith(u'H')) {
            const QTime time = QTime::fromString(t, f);
            if (time.isValid())
                return AdoCellValue::WallClock(QDate(1899, 12, 30), time);
            continue;
        }
        const QDateTime value = AdoCellValue::ParseWallClock(t, f);
        if (value.isValid())
            return value;
    }
    // Stored ISO text with a fraction or a zone: let Qt read it (without a zone, as wall clock).
    const QDateTime iso = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (iso.isValid())
        return iso.timeSpec() == Qt::LocalTime ? AdoCellValue::WallClock(iso.date(), iso.time()) : iso;
    return std::nullopt;
}

// A stored date, time or timestamp as the filter compares it (a time of day on the day the
// filter gives a time without a date); a text is read as the filter reads its literals.
std::optional<QDateTime> StoredDateTime(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        // A stored date compares as midnight of that day.
        return AdoCellValue::WallClock(value.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return AdoCellValue::WallClock(QDate(1899, 12, 30), value.toTime());
    default:
        // Text and any other kind are read as filter literals are. Nullopt makes MatchCondition
        // fall back to comparing text.
        return ParseDateTime(value.toString());
    }
}

bool IsFloatingPoint(const QVariant& value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

// A plain decimal text (no exponent) split into its sign, its integer digits without leading
// zeros and its fraction digits without trailing zeros; nullopt for any other text.
struct TDecimal {
    bool Negative = false;
    QString Integer, Fraction;
};

std::optional<TDecimal> ReadDecimal(const QString& text)
{
    // Example: " -007.250 " gives Negative, Integer "7" and Fraction "25". "1e5" does not match
    // and gives nullopt.
    static const QRegularExpression plain(QStringLiteral("\\A\\s*([-+]?)(\\d*)(?:\\.(\\d*))?\\s*\\z"));
    const auto match = plain.match(text);
    // Rejects text with neither integer nor fraction digits, such as "-", "+" or ".".
    if (!match.hasMatch() || (match.capturedLength(2) == 0 && match.capturedLength(3) == 0))
        return std::nullopt;
    TDecimal decimal;
    decimal.Integer = match.captured(2);
    decimal.Fraction = match.captured(3);
    while (decimal.Integer.startsWith(u'0'))
        decimal.Integer.remove(0, 1);
    while (decimal.Fraction.endsWith(u'0'))
        decimal.Fraction.chop(1);
    const bool zero = decimal.Integer.isEmpty() && decimal.Fraction.isEmpty();
    // Zero is never negative, so "-0.0" and "0" order as equal.
    decimal.Negative = match.captured(1) == QLatin1String("-") && !zero;
    return decimal;
}

// Orders two decimals digit by digit, so values beyond a double's precision stay apart.
int DecimalOrder(const TDecimal& a, const TDecimal& b)
{
    if (a.Negative != b.Negative)
        return a.Negative ? -1 : 1;
    // With leading zeros stripped, a longer integer part is the larger one. Equal lengths compare
    // as strings, which for digits matches numeric order.
    int magnitude = a.Integer.size() != b.Integer.size() ? (a.Integer.size() < b.Integer.size() ? -1 : 1)
                                                         : a.Integer.compare(b.Integer);
    if (magnitude == 0) {
        const qsizetype width = qMax(a.Fraction.size(), b.Fraction.size());
        // Fractions are padded with zeros on the right: "5" and "25" compare as "50" and "25", so
        // the first is greater.
        magnitude = a.Fraction.leftJustified(width, u'0').compare(b.Fraction.leftJustified(width, u'0'));
    }
    // compare may return any magnitude, so it is reduced to -1, 0 or 1 before the sign flip. For
    // negatives the larger magnitude is the smaller number: -12 against -3 gives -1.
    magnitude = magnitude < 0 ? -1 : (magnitude > 0 ? 1 : 0);
    return a.Negative ? -magnitude : magnitude;
}

enum class TCompare { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual, Like, IsNull, IsNotNull };

// LIKE pattern: '%' and '*' stand for any run of characters; everything else is literal.
QRegularExpression LikePattern(const QString& pattern)
{
    // Anchored at both ends, so the whole text must match: 'ab%' matches "ABC" but not "xabc".
    // DotMatchesEverything lets '%' span line breaks in memo text.
    QString rx = QStringLiteral("\\A");
    for (const QChar c : pattern) {
        if (c == u'%' || c == u'*')
            rx += QStringLiteral(".*");
        else
            rx += QRegularExpression::escape(QString(c));
    }
    rx += QStringLiteral("\\z");
    return QRegularExpression(rx, QRegularExpression::CaseInsensitiveOption
                                      | QRegularExpression::DotMatchesEverythingOption);
}

} // namespace

// A Condition keeps the literal in the member its field class compares with (Number, Boolean, Date
// or Like). Text keeps it as typed for the text comparison every class can fall back to.
struct TAdoFilter::TNode {
    enum class TKind { And, Or, Condition } Kind = TKind::Condition;
    // And / Or: every operand of one run of the joiner, so that a long chain is flat.
    std::vector<std::shared_ptr<const TNode>> Operands;
    // Condition.
    int Column = -1;
    TAdoFieldClass FieldClass = TAdoFieldClass::Text;
    TCompare Compare = TCompare::Equal;
    QString Text;           // text value (also the fallback form of the others)
    double Number = 0;
    bool Boolean = false;
    QDateTime Date;
    QRegularExpression Like;
};

namespace {

using TNode = TAdoFilter::TNode;

// Expression is Term {OR Term}, Term is Factor {AND Factor}, and Factor is '(' Expression ')' or a
// Condition, so AND binds tighter than OR. m_fields is a reference, so the field list must outlive
// the parser.
class TParser {
public:
    TParser(const QString& text, const std::vector<TAdoFieldDef>& fields)
        : m_tokens(Tokenize(text)), m_fields(fields)
    {
    }

    std::shared_ptr<const TNode> Parse()
    {
        auto root = Expression();
        // Any token left after the expression fails, e.g. a stray ')' or a second condition
        // without a joiner.
        if (Peek().Kind != TTokenKind::End)
            Fail(QStringLiteral("'%1' の位置が正しくありません。").arg(Peek().Text));
        return root;
    }

private:
    const TToken& Peek() const { return m_tokens[m_index]; }
    TToken Take()
    {
        const TToken& token = m_tokens[m_index];
        // Take never moves past End, so reading on at the end keeps returning End.
        if (token.Kind != TTokenKind::End)
            ++m_index;
        return token;
    }

    std::shared_ptr<const TNode> Expression() { return Joined("OR", TNode::TKind::Or, &TParser::Term); }

    std::shared_ptr<const TNode> Term() { return Joined("AND", TNode::TKind::And, &TParser::Factor); }

    // operand { joiner operand }, as one node however long the chain.
    std::shared_ptr<const TNode> Joined(const char* joiner, TNode::TKind kind, std::shared_ptr<const TNode> (TParser::*operand)())
    {
        // A single operand is returned as it is. "a = 1 AND b = 2 AND c = 3" becomes one And node
        // with three operands, so evaluation depth follows parentheses, not chain length.
        auto first = (this->*operand)();
        if (!IsKeyword(Peek(), joiner))
            return first;
        auto node = std::make_shared<TNode>();
        node->Kind = kind;
        node->Operands.push_back(first);
        while (IsKeyword(Peek(), joiner)) {
            Take();
            node->Operands.push_back((this->*operand)());
        }
        return node;
    }

    std::shared_ptr<const TNode> Factor()
    {
        // Depth goes back down after each ')', so "(a = 1) AND (b = 2)" reaches only 1.
        if (Peek().Kind == TTokenKind::Open) {
            // Each level costs the parser and the evaluator stack: a depth no one types is refused.
            if (++m_depth > kMaxNesting)
                Fail(QStringLiteral("括弧の入れ子が深すぎます (%1 段まで)。").arg(kMaxNesting));
            Take();
            auto inner = Expression();
            if (Peek().Kind != TTokenKind::Close)
                Fail(QStringLiteral("')' がありません。"));
            Take();
            --m_depth;
            return inner;
        }
        return Condition();
    }

    std::shared_ptr<const TNode> Condition()
    {
        const TToken nameToken = Take();
        // An unclosed bracket fails here. A keyword-looking Word such as AND is looked up as a
        // field name, which a bracketed name can use.
        if (nameToken.Kind == TTokenKind::Bracketed && !nameToken.Terminated)
            Fail(QStringLiteral("']' がありません。"));
        if (nameToken.Kind != TTokenKind::Word && nameToken.Kind != TTokenKind::Bracketed)
            Fail(nameToken.Kind == TTokenKind::End ? QStringLiteral("項目名がありません。")
                                                   : QStringLiteral("'%1' は項目名ではありません。").arg(nameToken.Text));
        auto node = std::make_shared<TNode>();
        node->Column = ColumnOf(nameToken.Text);
        // ColumnOf fails when no field matches, so Column always indexes m_fields.
        node->FieldClass = AdoFieldClassOf(m_fields[size_t(node->Column)].DataType);

        const TToken op = Take();
        // IS NULL and IS NOT NULL take no value token.
        if (IsKeyword(op, "IS")) {
            bool negated = false;
            if (IsKeyword(Peek(), "NOT")) {
                Take();
                negated = true;
            }
            if (!IsKeyword(Take(), "NULL"))
                Fail(QStringLiteral("IS の後には NULL を指定してください。"));
            node->Compare = negated ? TCompare::IsNotNull : TCompare::IsNull;
            return node;
        }
        if (IsKeyword(op, "LIKE")) {
            node->Compare = TCompare::Like;
        } else if (op.Kind == TTokenKind::Operator) {
            static const std::pair<const char*, TCompare> operators[] = {
                {"=", TCompare::Equal},        {"<>", TCompare::NotEqual}, {"!=", TCompare::NotEqual},
                {"<", TCompare::Less},         {">", TCompare::Greater},   {"<=", TCompare::LessEqual},
                {">=", TCompare::GreaterEqual}};
            bool known = false;
            for (const auto& [text, compare] : operators)
                if (op.Text == QLatin1String(text)) {
                    node->Compare = compare;
                    known = true;
                }
            if (!known)
                Fail(QStringLiteral("演算子 '%1' は使用できません。").arg(op.Text));
        } else {
            Fail(QStringLiteral("項目 %1 の後に演算子がありません。").arg(nameToken.Text));
        }
        ReadValue(*node);
        return node;
    }

    int ColumnOf(const QString& name) const
    {
        // Case-insensitive; when two fields differ only by case, the first one wins.
        for (size_t i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        Fail(QStringLiteral("項目 '%1' が見つかりません。").arg(name));
    }

    void ReadValue(TNode& node)
    {
        const TToken value = Take();
        if ((value.Kind == TTokenKind::String || value.Kind == TTokenKind::Date) && !value.Terminated)
            Fail(QStringLiteral("引用符が閉じていません。"));
        // "= NULL" becomes IS NULL, and "<> NULL" or "!= NULL" becomes IS NOT NULL.
        if (IsKeyword(value, "NULL")) {
            if (node.Compare == TCompare::Equal)
                node.Compare = TCompare::IsNull;
            else if (node.Compare == TCompare::NotEqual)
                node.Compare = TCompare::IsNotNull;
            else
                Fail(QStringLiteral("NULL とは = または <> でのみ比較できます。"));
            return;
        }
        // A bare word such as abc is not a literal and fails, asking for quotes.
        const bool literal = value.Kind == TTokenKind::String || value.Kind == TTokenKind::Date
                             || value.Kind == TTokenKind::Number || IsKeyword(value, "TRUE")
                             || IsKeyword(value, "FALSE");
        if (!literal)
            Fail(value.Kind == TTokenKind::End ? QStringLiteral("値がありません。")
                                               : QStringLiteral("値 '%1' は引用符で囲んでください。").arg(value.Text));
        node.Text = value.Text;
        const QString mismatch = QStringLiteral("値 '%1' は項目 %2 と比較できません。")
                                     .arg(value.Text, m_fields[size_t(node.Column)].Name);
        // LIKE keeps the literal as a pattern for any field class and is tested against the stored
        // value's text.
        if (node.Compare == TCompare::Like) {
            node.Like = LikePattern(value.Text);
            return;
        }
        switch (node.FieldClass) {
        case TAdoFieldClass::Number: {
            bool ok = false;
            // A quoted '12' is accepted as well as 12. A #…# literal is rejected even when its
            // text is a number.
            node.Number = value.Text.trimmed().toDouble(&ok);
            if (!ok || value.Kind == TTokenKind::Date)
                Fail(mismatch);
            break;
        }
        case TAdoFieldClass::Boolean:
            // TRUE, 'True', 1 and -1 give true; FALSE, 'False' and 0 give false; anything else
            // fails.
            if (IsKeyword(value, "TRUE") || value.Text == QLatin1String("-1") || value.Text == QLatin1String("1")
                || value.Text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                node.Boolean = true;
            else if (IsKeyword(value, "FALSE") || value.Text == QLatin1String("0")
                     || value.Text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                node.Boolean = false;
            else
                Fail(mismatch);
            break;
        case TAdoFieldClass::Date: {
            // Both '…' and #…# literals are read by ParseDateTime.
            const auto date = ParseDateTime(value.Text);
            if (!date)
                Fail(mismatch);
            node.Date = *date;
            break;
        }
        // Other classes keep only Text and compare as text.
        default:
            break;
        }
    }

    std::vector<TToken> m_tokens;
    size_t m_index = 0;
    int m_depth = 0;
    static constexpr int kMaxNesting = 100;
    const std::vector<TAdoFieldDef>& m_fields;
};

template <typename T>
int Order(const T& a, const T& b)
{
    // Only operator< is used, so the same helper orders doubles, ints and QDateTime.
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool Holds(TCompare compare, int order)
{
    switch (compare) {
    case TCompare::Equal:
        return order == 0;
    case TCompare::NotEqual:
        return order != 0;
    case TCompare::Less:
        return order < 0;
    case TCompare::Greater:
        return order > 0;
    case TCompare::LessEqual:
        return order <= 0;
    case TCompare::GreaterEqual:
        return order >= 0;
    default:
        return false;
    }
}

QString TextOf(const QVariant& value)
{
    // Booleans read "True"/"False" and byte arrays one character per byte, as AsString shows them.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(value.toByteArray());
    return value.toString();
}

bool MatchCondition(const TNode& node, const QVariant& value)
{
    const bool isNull = value.isNull();
    if (node.Compare == TCompare::IsNull)
        return isNull;
    if (node.Compare == TCompare::IsNotNull)
        return !isNull;
    // NULL satisfies only IS NULL and IS NOT NULL, so "x <> 5" leaves out rows whose x is NULL.
    if (isNull)
        return false;
    if (node.Compare == TCompare::Like)
        return node.Like.match(TextOf(value)).hasMatch();
    switch (node.FieldClass) {
    case TAdoFieldClass::Number: {
        // An exact decimal the provider hands over as text compares exactly with a plain literal.
        if (value.typeId() == QMetaType::QString) {
            const auto stored = ReadDecimal(value.toString());
            const auto literal = ReadDecimal(node.Text);
            if (stored && literal)
                return Holds(node.Compare, DecimalOrder(*stored, *literal));
        }
        bool ok = true;
        const double number = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                                   : value.toDouble();
        // Text that is not a number skips this and falls to the text comparison.
        if (ok)
            return Holds(node.Compare, Order(number, node.Number));
        break;
    }
    case TAdoFieldClass::Boolean: {
        const QString text = TextOf(value).trimmed();
        // Text counts as true the same way AsBoolean reads it. Flags compare as 0 and 1, so false
        // < true.
        const bool flag = value.typeId() == QMetaType::QString
                              ? (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text.toLongLong() != 0)
                              : value.toBool();
        return Holds(node.Compare, Order(int(flag), int(node.Boolean)));
    }
    case TAdoFieldClass::Date: {
        const std::optional<QDateTime> date = StoredDateTime(value);
        // A value that cannot be read as a date falls to the text comparison.
        if (date)
            return Holds(node.Compare, Order(*date, node.Date));
        break;
    }
    default:
        break;
    }
    // Case-insensitive QString ordering, used for text fields and for any value the class-specific
    // paths could not read.
    return Holds(node.Compare, TextOf(value).compare(node.Text, Qt::CaseInsensitive));
}

bool Evaluate(const TNode& node, const TAdoFilter::TValueReader& row)
{
    switch (node.Kind) {
    case TNode::TKind::And:
        // AND stops at the first false operand and OR at the first true one, so later columns are
        // not read.
        for (const auto& operand : node.Operands)
            if (!Evaluate(*operand, row))
                return false;
        return true;
    case TNode::TKind::Or:
        for (const auto& operand : node.Operands)
            if (Evaluate(*operand, row))
                return true;
        return false;
    case TNode::TKind::Condition:
        break;
    }
    return MatchCondition(node, row(node.Column));
}

// Positions of the AND (or OR) joiners at the top level of a filter text.
std::vector<TToken> TopLevelJoiners(const QString& text, const char* joiner)
{
    std::vector<TToken> found;
    int depth = 0;
    for (const TToken& token : Tokenize(text)) {
        // Quoted and bracketed text is one token, so 'x AND y' is never a joiner. An extra ')'
        // keeps the depth at 0.
        if (token.Kind == TTokenKind::Open)
            ++depth;
        else if (token.Kind == TTokenKind::Close)
            depth = qMax(0, depth - 1);
        else if (depth == 0 && IsKeyword(token, joiner))
            found.push_back(token);
    }
    return found;
}

} // namespace

TAdoFilter TAdoFilter::Compile(const QString& text, const std::vector<TAdoFieldDef>& fields)
{
    TAdoFilter filter;
    // A blank text leaves m_root null, and Matches then accepts every row. Parse errors propagate
    // as EVgError.
    if (text.trimmed().isEmpty())
        return filter;
    filter.m_root = TParser(text, fields).Parse();
    return filter;
}

bool TAdoFilter::Matches(const TValueReader& row) const
{
    // row gives the value of a column index for the row being tested.
    return !m_root || Evaluate(*m_root, row);
}

namespace AdoFilterText {

QString Name(const QString& fieldName)
{
    static const char* const reserved[] = {"AND", "OR", "NOT", "IS", "NULL", "LIKE", "TRUE", "FALSE"};
    // A name stays plain only when it starts with a non-digit, holds only letters, digits and '_',
    // and is no reserved word. Otherwise it is bracketed: "Unit Price" gives [Unit Price] and a]b
    // gives [a]]b].
    bool plain = !fieldName.isEmpty() && !fieldName[0].isDigit();
    for (const QChar c : fieldName)
        if (!(c.isLetterOrNumber() || c == u'_'))
            plain = false;
    for (const char* word : reserved)
        if (fieldName.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            plain = false;
    if (plain)
        return fieldName;
    QString escaped = fieldName;
    escaped.replace(u']', QStringLiteral("]]"));
    return u'[' + escaped + u']';
}

QString Literal(const QString& valueText, TAdoFieldClass fieldClass)
{
    // Numbers and booleans go out as given. Other text is single-quoted with quotes doubled, so
    // it's becomes 'it''s', the form ReadToken reads back.
    if (fieldClass == TAdoFieldClass::Number || fieldClass == TAdoFieldClass::Boolean)
        return valueText;
    QString escaped = valueText;
    escaped.replace(u'\'', QStringLiteral("''"));
    return u'\'' + escaped + u'\'';
}

QString ExactValueText(const QVariant& value, const QString& shownText, TAdoFieldClass fieldClass)
{
    // Returns text that the filter reads back to the stored value when the shown text would read
    // differently.
    if (value.isNull())
        return shownText;
    if (fieldClass == TAdoFieldClass::Number && IsFloatingPoint(value)) {
        const double stored = value.toDouble();
        bool ok = false;
        const double shown = shownText.trimmed().toDouble(&ok);
        // The shown text is kept when it reads as exactly the stored double, or when the value is
        // not finite. Otherwise a shown "0.3" for a stored 0.30000000000000004 becomes the
        // shortest text that round-trips, "0.30000000000000004".
        if ((ok && shown == stored) || !std::isfinite(stored))
            return shownText;
        return QString::number(stored, 'g', QLocale::FloatingPointShortest);
    }
    if (fieldClass == TAdoFieldClass::Date) {
        const std::optional<QDateTime> stored = StoredDateTime(value);
        // Kept when the shown text already parses to the stored value. Milliseconds are written
        // only when non-zero.
        if (!stored || !stored->isValid() || ParseDateTime(shownText) == stored)
            return shownText;
        const bool fraction = stored->time().msec() != 0;
        if (value.typeId() == QMetaType::QTime)
            return stored->time().toString(fraction ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
        // A value held in UTC is taken as a wall clock and written in the slash form. Any other
        // zone goes out as ISO, which ParseDateTime's fallback reads with its offset.
        const bool wallClock = stored->timeSpec() == Qt::UTC || stored->timeZone() == QTimeZone::utc();
        if (!wallClock) // a moment with its zone: ISO keeps the offset
            return stored->toString(Qt::ISODateWithMs);
        const QString text =
            stored->toString(fraction ? QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz") : QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        // Qt writes a year before the common era with a minus ("-0044"); the filter reads " BC".
        return stored->date().year() < 0 ? text.mid(1) + QStringLiteral(" BC") : text;
    }
    return shownText;
}

QString Condition(const QString& fieldName, TAdoFieldClass fieldClass, bool isNull, const QString& valueText)
{
    // Builds "name IS NULL" or "name = literal", with the name and literal written for ReadToken.
    if (isNull)
        return Name(fieldName) + QStringLiteral(" IS NULL");
    return QStringLiteral("%1 = %2").arg(Name(fieldName), Literal(valueText, fieldClass));
}

QString AppendCondition(const QString& filter, const QString& condition)
{
    if (filter.trimmed().isEmpty())
        return condition;
    // A top-level OR is wrapped so the new condition applies to all of it: "a = 1 OR b = 2" plus c
    // gives "(a = 1 OR b = 2) AND c".
    if (!TopLevelJoiners(filter, "OR").empty())
        return u'(' + filter.trimmed() + QStringLiteral(") AND ") + condition;
    return filter + QStringLiteral(" AND ") + condition;
}

bool RemoveLastCondition(const QString& filter, QString& remaining)
{
    const std::vector<TToken> joiners = TopLevelJoiners(filter, "AND");
    if (joiners.empty())
        return false;
    // Cuts at the last top-level AND, so "a = 1 AND b = 2 AND c = 3" leaves "a = 1 AND b = 2".
    // With no top-level AND it returns false and leaves remaining unchanged.
    remaining = filter.left(joiners.back().Start).trimmed();
    return true;
}

} // namespace AdoFilterText
