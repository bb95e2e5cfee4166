#include "core/SQLParser.h"

#include "Common/VgError.h"
#include "core/SQLParserSearch.h"

#include <algorithm>
#include <stdexcept>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

using SQLParserSearch::FindEither;

namespace {

bool IsSeparator(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ' || c == u',' || c == u';';
}

char16_t AsciiUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

bool IsPlainWordCharacter(char16_t c)
{
    const char16_t folded = c | 0x20;
    return (c >= u'0' && c <= u'9') || (folded >= u'a' && folded <= u'z') || c == u'_' || c >= 128;
}

// Bit i is set when p[i] (i < 16) is an ASCII letter, digit, "_" or beyond ASCII.
unsigned PlainWordCharacters16(const char16_t* p)
{
#ifdef __SSE2__
    // Unsigned 16-bit comparisons through the signed ones: flip the top bit of both sides.
    const __m128i flip = _mm_set1_epi16(short(0x8000));
    auto bound = [](int c) { return _mm_set1_epi16(short(c ^ 0x8000)); };
    auto plain = [&](const char16_t* q) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i flipped = _mm_xor_si128(chunk, flip);
        const __m128i folded = _mm_xor_si128(_mm_or_si128(chunk, _mm_set1_epi16(0x20)), flip);
        const __m128i digit = _mm_and_si128(_mm_cmpgt_epi16(flipped, bound(u'0' - 1)),
                                            _mm_cmplt_epi16(flipped, bound(u'9' + 1)));
        const __m128i letter = _mm_and_si128(_mm_cmpgt_epi16(folded, bound(u'a' - 1)),
                                             _mm_cmplt_epi16(folded, bound(u'z' + 1)));
        return _mm_or_si128(_mm_or_si128(digit, letter),
                            _mm_or_si128(_mm_cmpeq_epi16(chunk, _mm_set1_epi16(u'_')),
                                         _mm_cmpgt_epi16(flipped, bound(127))));
    };
    return unsigned(_mm_movemask_epi8(_mm_packs_epi16(plain(p), plain(p + 8))));
#else
    unsigned bits = 0;
    for (int i = 0; i < 16; ++i)
        bits |= unsigned(IsPlainWordCharacter(p[i])) << i;
    return bits;
#endif
}

quint64 PlainWordCharacters64(const char16_t* p)
{
    quint64 bits = 0;
    for (int i = 0; i < 64; i += 16)
        bits |= quint64(PlainWordCharacters16(p + i)) << i;
    return bits;
}


void CheckClassCharacters(const QString& value, const QString& otherClass,
                          const QStringList& statementDelimiters, const QString& message)
{
    for (const QChar c : value) {
        bool illegal = IsSeparator(c.unicode()) || otherClass.contains(c);
        for (const QString& delimiter : statementDelimiters)
            illegal = illegal || delimiter.contains(c, Qt::CaseSensitive);
        if (illegal)
            throw EVgError(message);
    }
}

} // namespace

TSQLParser::TSQLParser(QObject* AOwner) : QObject(AOwner)
{
    m_StatementDelimiters = {QStringLiteral("GO"), QStringLiteral(";")};
    RebuildCharacterClasses();
}

TSQLParser::~TSQLParser() = default;

void TSQLParser::SetStringDelimiters(const QString& value)
{
    CheckClassCharacters(value, m_SpecialCharacters, m_StatementDelimiters,
                         QStringLiteral("Illegal string delimiter."));
    m_StringDelimiters = value;
    RebuildCharacterClasses();
}

void TSQLParser::SetSpecialCharacters(const QString& value)
{
    CheckClassCharacters(value, m_StringDelimiters, m_StatementDelimiters,
                         QStringLiteral("Illegal special character."));
    m_SpecialCharacters = value;
    RebuildCharacterClasses();
}

void TSQLParser::SetSQL(const QString& value)
{
    m_SQL = value;
    m_Chars = reinterpret_cast<const char16_t*>(m_SQL.utf16());
    m_Length = m_SQL.size();
    m_TextAssigned = true;
    Reset();
}

void TSQLParser::SetStatementDelimiters(const QStringList& value)
{
    m_StatementDelimiters = value;
    RebuildCharacterClasses();
}

void TSQLParser::SetOnStatementDelimiter(TEndOfStatement handler)
{
    m_OnStatementDelimiter = std::move(handler);
}

void TSQLParser::Reset()
{
    if (!m_TextAssigned)
        return;
    m_Pos = 0;
    m_TokenStart = m_TokenEnd = 0;
    m_TokenStripped = false;
    m_StrippedToken.clear();
    m_TokenKind = ptString;
    m_CommentKind = ckNone;
    m_InString = false;
    m_OpenDelimiter = 0;
    m_DollarTagStart = m_DollarTagLength = 0;
    m_Eof = false;
    m_TokenCount = 0;
    m_StatementStart = 0;
    m_StatementHasContent = false;
    m_Statements.clear();
    m_WordEndBase = -64;
}

void TSQLParser::Restart()
{
    Reset();
    NextToken();
}

inline bool TSQLParser::EqualsStatementDelimiter(qsizetype start, qsizetype length) const
{
    const char16_t* token = m_Chars + start;
    if (length == 1 && token[0] < 128)
        return m_AsciiClass[token[0]] & kDelimiterCharacter;
    if (((m_DelimiterLengths >> std::min<qsizetype>(length, 63)) & 1) == 0)
        return false;
    for (const std::u16string& delimiter : m_UpperDelimiters) {
        if (qsizetype(delimiter.size()) != length)
            continue;
        qsizetype i = 0;
        while (i < length && AsciiUpper(token[i]) == delimiter[size_t(i)])
            ++i;
        if (i == length)
            return true;
    }
    return false;
}

void TSQLParser::EndStatementAtToken()
{
    m_TokenKind = ptDelimiter;
    if (m_CountFromStatement)
        m_TokenCount = 0;
    m_CuttingAtEnd = false;
    DoEndOfStatement();
}

// A word, special character or separator outside strings and comments: counts, may end the
// statement, and otherwise is something the statement holds.
inline void TSQLParser::AfterCodeToken(TSQLParserTokenKind kind, qsizetype end)
{
    m_Pos = m_TokenEnd = end;
    m_TokenKind = kind;
    m_TokenCount += kind == ptSymbol;
    if (EqualsStatementDelimiter(m_TokenStart, end - m_TokenStart))
        EndStatementAtToken();
    else
        m_StatementHasContent |= kind != ptSeparator;
}

// The first position at or after pos that may end a word: anything but an ASCII letter, digit
// or "_", and the end of the text. Read from a bit map of 64 characters at a time.
inline qsizetype TSQLParser::NextPossibleWordEnd(qsizetype pos)
{
    for (;;) {
        if (pos >= m_Length)
            return m_Length;
        quint64 offset = quint64(pos - m_WordEndBase);
        if (offset >= 64) {
            FillWordEndBits(pos);
            offset = 0;
        }
        const quint64 bits = m_WordEndBits >> offset;
        if (bits != 0)
            return pos + __builtin_ctzll(bits);
        pos = m_WordEndBase + 64;
    }
}

void TSQLParser::FillWordEndBits(qsizetype base)
{
    m_WordEndBase = base;
    const char16_t* p = m_Chars + base;
    if (m_Length - base >= 64) {
        m_WordEndBits = ~PlainWordCharacters64(p);
        return;
    }
    quint64 bits = ~quint64(0);
    for (qsizetype i = 0; i < m_Length - base; ++i) {
        if (IsPlainWordCharacter(p[i]))
            bits &= ~(quint64(1) << i);
    }
    m_WordEndBits = bits;
}

void TSQLParser::AfterMultiCharToken()
{
    switch (m_TokenKind) {
    case ptString:
        if (m_RemoveStrDelimiter) {
            m_StrippedToken = m_SQL.mid(m_TokenStart, m_TokenEnd - m_TokenStart);
            m_StrippedToken.removeIf([this](QChar ch) { return m_StringDelimiters.contains(ch); });
            m_TokenStripped = true;
        }
        // A string never ends a statement, also when its quotes were removed: its text
        // belongs to the statement.
        m_StatementHasContent = true;
        return;
    case ptComment:
    case ptCommentText:
        return;
    default:
        if (m_InString)
            return;
        AfterCodeToken(m_TokenKind, m_TokenEnd);
    }
}

void TSQLParser::ReadNextToken()
{
    if (m_Eof)
        return;
    const qsizetype start = m_Pos;
    m_TokenStart = start;
    m_TokenStripped = false;
    if (start < m_Length) {
        const quint8 cls = ClassOf(m_Chars[start]) & kLexical;
        const bool inCode = m_CommentKind == ckNone && !m_InString;
        if (inCode && (cls & kSeparator)) {
            AfterCodeToken(ptSeparator, start + 1);
        } else if (inCode && (cls & (kQuote | kCommentLead | kDollarLead)) == 0 && m_LettersArePlain) {
            ReadCodeToken(cls);
        } else {
            ReadMultiCharToken();
            m_TokenEnd = m_Pos;
            AfterMultiCharToken();
        }
    }
    if (m_Pos >= m_Length)
        EndOfText();
}

// Outside strings and comments a token is mostly one separator, one special character or a run
// of word characters; a word that runs into a quote or a possible comment opener is read on the
// general way.
inline void TSQLParser::ReadCodeToken(quint8 firstClass)
{
    const qsizetype start = m_TokenStart;
    if (firstClass & kSpecial) {
        AfterCodeToken(ptSpecial, start + 1);
        return;
    }
    qsizetype end = start;
    quint8 stop;
    do {
        end = NextPossibleWordEnd(end + 1);
        // The text is followed by its terminating zero, so reading at the end is safe.
        stop = end < m_Length ? ClassOf(m_Chars[end]) & kLexical : quint8(kSeparator);
    } while (stop == 0);

    if ((stop & (kQuote | kCommentLead | kDollarLead)) != 0) {
        // A word running into a quote or perhaps a comment or dollar quote: read on the long way.
        m_Pos = end;
        m_TokenKind = ptSymbol;
        ReadMultiCharToken();
        m_TokenEnd = m_Pos;
        AfterMultiCharToken();
        return;
    }
    AfterCodeToken(ptSymbol, end);
}

void TSQLParser::EndOfText()
{
    m_Eof = true;
    m_InString = false;
    m_OpenDelimiter = 0;
    m_DollarTagLength = 0;
    if (m_IsEOFStmtDelimiter) {
        m_CuttingAtEnd = true;
        DoEndOfStatement();
        m_CuttingAtEnd = false;
    }
}

const TStatement& TSQLParser::GetStatement(int Index) const
{
    if (Index < 0 || Index >= GetStatementCount())
        throw std::out_of_range(
            QStringLiteral("List index out of bounds (%1)").arg(Index).toStdString());
    return m_Statements[static_cast<size_t>(Index)];
}

QString TSQLParser::Token() const
{
    if (m_TokenStripped)
        return m_StrippedToken;
    return m_SQL.mid(m_TokenStart, m_TokenEnd - m_TokenStart);
}

void TSQLParser::DoEndOfStatement()
{
    if (m_CuttingAtEnd) {
        CutStatement(m_Length, m_Length);
    } else {
        CutStatement(m_TokenStart, m_TokenEnd);
        if (m_TokenEnd >= m_Length)
            m_Eof = true;
    }
}

void TSQLParser::CutStatement(qsizetype end, qsizetype nextStart)
{
    if (m_CountFromStatement)
        m_TokenCount = 0;
    qsizetype start = m_StatementStart;
    m_StatementStart = nextStart;
    const bool hasContent = m_StatementHasContent;
    m_StatementHasContent = false;
    if (!hasContent)
        return;

    while (start < end && m_Chars[start] <= 32)
        ++start;
    while (end > start && m_Chars[end - 1] <= 32)
        --end;
    if (start == end)
        return;
    m_Statements.emplace_back(QStringView(m_Chars + start, end - start));
    if (m_OnStatementDelimiter)
        m_OnStatementDelimiter(this, m_Statements.back().SQL());
}

void TSQLParser::RebuildCharacterClasses()
{
    ++m_ClassGeneration;
    std::fill(std::begin(m_AsciiClass), std::end(m_AsciiClass), quint8(0));
    for (char16_t c = 0; c < 128; ++c) {
        if (IsSeparator(c))
            m_AsciiClass[c] |= kSeparator;
    }
    m_AsciiClass[u'/'] |= kCommentLead;
    m_AsciiClass[u'-'] |= kCommentLead;
    m_WideClassCharacters = false;
    for (const QChar c : m_SpecialCharacters) {
        if (c.unicode() < 128)
            m_AsciiClass[c.unicode()] |= kSpecial;
        else
            m_WideClassCharacters = true;
    }
    for (const QChar c : m_StringDelimiters) {
        if (c.unicode() < 128)
            m_AsciiClass[c.unicode()] |= kQuote;
        else
            m_WideClassCharacters = true;
    }
    const bool dollarInDelimiter = std::any_of(m_StatementDelimiters.begin(), m_StatementDelimiters.end(),
                                               [](const QString& d) { return d.contains(u'$'); });
    if (m_AsciiClass[u'$'] == 0 && !dollarInDelimiter)
        m_AsciiClass[u'$'] = kDollarLead;

    // Letters and digits are the bulk of every word; they can be skipped in blocks unless one
    // of them was made a quote or special character.
    m_LettersArePlain = !m_WideClassCharacters;
    for (char16_t c = 0; c < 128; ++c) {
        if (IsPlainWordCharacter(c) && (m_AsciiClass[c] & kLexical) != 0)
            m_LettersArePlain = false;
    }

    m_UpperDelimiters.clear();
    m_DelimiterLengths = 0;
    for (const QString& delimiter : m_StatementDelimiters) {
        std::u16string upper;
        for (const QChar c : delimiter)
            upper += AsciiUpper(c.unicode());
        m_DelimiterLengths |= quint64(1) << std::min<qsizetype>(delimiter.size(), 63);
        if (upper.size() == 1) {
            for (char16_t c = 0; c < 128; ++c) {
                if (AsciiUpper(c) == upper[0])
                    m_AsciiClass[c] |= kDelimiterCharacter;
            }
        }
        m_UpperDelimiters.push_back(std::move(upper));
    }
    for (int c = 0; c < 128; ++c)
        m_PlainSeparator[c] = (m_AsciiClass[c] & (kSeparator | kDelimiterCharacter)) == kSeparator;
    RebuildStatementScan();
}

quint8 TSQLParser::WideClassOf(char16_t c) const
{
    return (m_SpecialCharacters.contains(QChar(c)) ? kSpecial : 0)
           | (m_StringDelimiters.contains(QChar(c)) ? kQuote : 0);
}

// Reads the rest of a token that is not a lone separator: up to the end of its word, string,
// comment mark or comment text, whichever lexical state it starts or runs into.
void TSQLParser::ReadMultiCharToken()
{
    qsizetype pos = m_Pos;
    for (;;) {
        bool ended;
        if (m_InString)
            ended = ReadStringPart(pos);
        else if (m_CommentKind != ckNone)
            ended = ReadCommentPart(pos);
        else
            ended = ReadPlainPart(pos);
        if (ended || pos >= m_Length)
            break;
    }
    m_Pos = pos;
}

// Inside a string only its own quote matters: doubled it is an escaped quote, alone it closes
// the string and ends the token after itself. Line breaks belong to the string.
bool TSQLParser::ReadStringPart(qsizetype& pos)
{
    m_TokenKind = ptString;
    // Told apart by the tag, not the character: "$" may be configured as a quote as well.
    if (m_DollarTagLength > 0) {
        const qsizetype closer = DollarStringCloser(pos, m_DollarTagStart, m_DollarTagLength);
        if (closer == m_Length) {
            pos = m_Length;
            return true;
        }
        pos = closer + m_DollarTagLength;
        m_InString = false;
        m_OpenDelimiter = 0;
        m_DollarTagLength = 0;
        return true;
    }
    const qsizetype quote = ClosingQuote(pos, m_OpenDelimiter);
    if (quote == m_Length) {
        pos = m_Length;
        return true;
    }
    pos = quote + 1;
    m_InString = false;
    m_OpenDelimiter = 0;
    return true;
}

qsizetype TSQLParser::ClosingQuote(qsizetype from, char16_t quote) const
{
    const char16_t* end = m_Chars + m_Length;
    const char16_t* p = m_Chars + from;
    for (;;) {
        p = FindEither(p, end, quote, quote);
        if (p == end || p + 1 == end || p[1] != quote)
            return p - m_Chars;
        p += 2;
    }
}

qsizetype TSQLParser::DollarTagLengthAt(qsizetype pos) const
{
    if (pos > 0 && (IsPlainWordCharacter(m_Chars[pos - 1]) || m_Chars[pos - 1] == u'$'))
        return 0;
    qsizetype p = pos + 1;
    if (p < m_Length && m_Chars[p] >= u'0' && m_Chars[p] <= u'9')
        return 0;
    while (p < m_Length && IsPlainWordCharacter(m_Chars[p]))
        ++p;
    return p < m_Length && m_Chars[p] == u'$' ? p + 1 - pos : 0;
}

qsizetype TSQLParser::DollarStringCloser(qsizetype from, qsizetype tagStart, qsizetype tagLength) const
{
    const char16_t* const tag = m_Chars + tagStart;
    const char16_t* const end = m_Chars + m_Length;
    for (const char16_t* p = m_Chars + from;; ++p) {
        p = FindEither(p, end, u'$', u'$');
        if (end - p < tagLength)
            return m_Length;
        if (std::equal(tag, tag + tagLength, p))
            return p - m_Chars;
    }
}

qsizetype TSQLParser::BlockCommentCloser(qsizetype from) const
{
    const char16_t* end = m_Chars + m_Length;
    const char16_t* star = m_Chars + from;
    for (;;) {
        star = FindEither(star, end, u'*', u'*');
        if (star == end || star + 1 == end)
            return m_Length;
        if (star[1] == u'/')
            return star - m_Chars;
        ++star;
    }
}

qsizetype TSQLParser::LineBreak(qsizetype from) const
{
    return FindEither(m_Chars + from, m_Chars + m_Length, u'\r', u'\n') - m_Chars;
}

// Comment text runs up to the closing mark of a block comment (which is a token of its own)
// or, in a line comment, up to the line break, which is read again as a separator.
bool TSQLParser::ReadCommentPart(qsizetype& pos)
{
    m_TokenKind = ptCommentText;
    if (m_CommentKind != ckBlock) {
        pos = LineBreak(pos);
        if (pos != m_Length)
            m_CommentKind = ckNone;
        return true;
    }
    const qsizetype closer = BlockCommentCloser(pos);
    if (closer == m_Length) {
        pos = m_Length;
        return true;
    }
    if (closer > m_TokenStart) {
        pos = closer;
        return true;
    }
    pos = closer + 2;
    m_CommentKind = ckNone;
    m_TokenKind = ptComment;
    return true;
}

// Outside strings and comments: a word runs until a separator, a special character or a
// comment opener, and continues into a string when it meets a quote.
bool TSQLParser::ReadPlainPart(qsizetype& pos)
{
    qsizetype p = pos;
    while (p < m_Length && ClassOf(m_Chars[p]) == 0)
        ++p;
    if (p > pos) {
        m_TokenKind = ptSymbol;
        pos = p;
        if (p == m_Length)
            return true;
    }
    const bool tokenHoldsCharacters = p > m_TokenStart;
    TCommentKind opened = ckNone;
    switch (CodeStepAt(p, opened)) {
    case csSeparator:
        return true;
    case csEmptyString:
        pos = p + 2;
        m_TokenKind = ptSymbol;
        return false;
    case csOpenString:
        m_InString = true;
        m_OpenDelimiter = m_Chars[p];
        pos = p + 1;
        m_TokenKind = ptString;
        return false;
    case csOpenDollar:
        m_InString = true;
        m_OpenDelimiter = u'$';
        m_DollarTagStart = p;
        m_DollarTagLength = DollarTagLengthAt(p);
        pos = p + m_DollarTagLength;
        m_TokenKind = ptString;
        return false;
    case csSpecial:
        if (tokenHoldsCharacters)
            return true;
        pos = p + 1;
        m_TokenKind = ptSpecial;
        return true;
    case csOpenComment:
        if (tokenHoldsCharacters)
            return true;
        m_CommentKind = opened;
        pos = p + 2;
        m_TokenKind = ptComment;
        return true;
    case csOrdinary:
        break;
    }
    pos = p + 1;
    m_TokenKind = ptSymbol;
    return false;
}

void ConfigureScriptSplitter(TSQLParser& parser)
{
    // In the order the settings are applied when the data module is loaded: the quote and
    // special characters are checked against the constructor's delimiters, then only ";" stays.
    parser.SetIsEOFStmtDelimiter(true);
    parser.SetStringDelimiters(QStringLiteral("'\""));
    parser.SetSpecialCharacters(QStringLiteral(":=(.)"));
    parser.SetRemoveStrDelimiter(false);
    parser.SetCountFromStatement(true);
    parser.SetStatementDelimiters({QStringLiteral(";")});
}
