// Splitting a whole script without reading it token by token.
//
// Only a few characters decide where a statement ends: quotes, comment openers and the
// delimiters. The scan jumps from one of them to the next (strings and comments in one search
// each) and cuts at every delimiter exactly where the token reading would, with the same state
// visible to DoEndOfStatement and OnStatementDelimiter. Whether a cut statement holds anything
// but comments and separators is looked up only when it is cut, usually at its first character.
// The last delimiter and the statement after it are read token by token, so that the splitter
// ends on the very token, kind and count the token reading ends on.
#include "core/SQLParser.h"

#include "core/SQLParserSearch.h"

#include <algorithm>

using SQLParserSearch::TCharacterFinder;

namespace {

bool IsAsciiWordCharacter(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')
           || c == u'_';
}

char16_t AsciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

} // namespace

void TSQLParser::RebuildStatementScan()
{
    m_CodeStops.clear();
    m_WordDelimiters.clear();
    // Words are told apart from their neighbours through the ASCII classes alone.
    m_StatementScanPossible = !m_WideClassCharacters && m_LettersArePlain;
    for (char16_t c = 0; c < 128; ++c) {
        const quint8 cls = m_AsciiClass[c];
        const bool delimiterSeparator = (cls & kSeparator) && (cls & kDelimiterCharacter);
        if ((cls & (kQuote | kCommentLead | kDollarLead)) || delimiterSeparator)
            m_CodeStops += c;
    }
    for (const std::u16string& delimiter : m_UpperDelimiters) {
        if (delimiter.empty())
            continue; // no token is empty
        if (delimiter.size() == 1 && delimiter[0] < 128 && (m_AsciiClass[delimiter[0]] & kSeparator))
            continue; // a stop character of its own
        if (!std::all_of(delimiter.begin(), delimiter.end(), IsAsciiWordCharacter)) {
            m_StatementScanPossible = false;
            continue;
        }
        m_WordDelimiters.push_back(delimiter);
        for (const char16_t c : {delimiter[0], AsciiLower(delimiter[0])}) {
            if (m_CodeStops.find(c) == std::u16string::npos)
                m_CodeStops += c;
        }
    }
    if (m_CodeStops.size() > size_t(TCharacterFinder::kMaxCharacters))
        m_StatementScanPossible = false;
}

void TSQLParser::ReadToEnd()
{
    // The scan counts no words, so the count is only right at a cut when each cut restarts it.
    if (m_StatementScanPossible && m_CountFromStatement) {
        while (!m_Eof && (m_InString || m_CommentKind != ckNone))
            NextToken();
        if (!m_Eof)
            ScanStatements();
    }
    while (!m_Eof)
        NextToken();
}

void TSQLParser::ScanStatements()
{
    const TCharacterFinder stops(m_CodeStops.data(), int(m_CodeStops.size()));
    qsizetype pos = m_Pos;
    qsizetype tokenBoundary = pos;
    // Tokens from here on are not yet accounted for in m_StatementHasContent.
    qsizetype regionStart = pos;
    TScannedDelimiter pending = NextStatementDelimiter(stops, pos, tokenBoundary);
    if (pending.start < 0)
        return;
    for (;;) {
        const TScannedDelimiter next = NextStatementDelimiter(stops, pos, tokenBoundary);
        if (next.start < 0)
            break;
        if (!CutAtScannedDelimiter(pending, regionStart))
            return; // an event changed the splitter: go on token by token from where it stands
        regionStart = pending.end;
        pending = next;
    }
    m_StatementHasContent = m_StatementHasContent || HoldsContent(regionStart, pending.start);
    m_Pos = pending.start;
}

// The next statement delimiter at or after pos, outside strings and comments; pos moves past
// it (or to the end of the text when there is none). tokenBoundary is the last position where
// a token began although the character before it does not show it (after a string or a block
// comment).
TSQLParser::TScannedDelimiter TSQLParser::NextStatementDelimiter(const TCharacterFinder& stops,
                                                                 qsizetype& pos,
                                                                 qsizetype& tokenBoundary) const
{
    const char16_t* const end = m_Chars + m_Length;
    while (pos < m_Length) {
        const qsizetype p = stops.FindFirst(m_Chars + pos, end) - m_Chars;
        if (p >= m_Length)
            break;
        TCommentKind opened = ckNone;
        switch (CodeStepAt(p, opened)) {
        case csSeparator: // the only separators stopped at are delimiters
            pos = p + 1;
            return {p, p + 1};
        case csOpenString:
            pos = tokenBoundary = ClosingQuote(p + 1, m_Chars[p]) + 1;
            break;
        case csEmptyString:
            pos = p + 2;
            break;
        case csOpenDollar: {
            const qsizetype tagLength = DollarTagLengthAt(p);
            const qsizetype closer = DollarStringCloser(p + tagLength, p, tagLength);
            pos = tokenBoundary = std::min(closer + tagLength, m_Length);
            break;
        }
        case csOpenComment:
            if (opened == ckBlock)
                pos = tokenBoundary = BlockCommentCloser(p + 2) + 2;
            else
                pos = LineBreak(p + 2);
            break;
        case csSpecial:
            pos = p + 1;
            break;
        case csOrdinary: {
            qsizetype wordEnd = 0;
            if (IsWordDelimiterAt(p, tokenBoundary, wordEnd)) {
                pos = tokenBoundary = wordEnd;
                return {p, wordEnd};
            }
            pos = p + 1;
            break;
        }
        }
    }
    pos = m_Length;
    return {};
}

// Whether a word delimiter is the whole token that would begin at pos.
bool TSQLParser::IsWordDelimiterAt(qsizetype pos, qsizetype tokenBoundary, qsizetype& end) const
{
    if (pos != tokenBoundary && (ClassOf(m_Chars[pos - 1]) & (kSeparator | kSpecial)) == 0)
        return false;
    for (const std::u16string& word : m_WordDelimiters) {
        const qsizetype wordEnd = pos + qsizetype(word.size());
        if (wordEnd > m_Length)
            continue;
        qsizetype i = 0;
        while (i < qsizetype(word.size()) && AsciiLower(m_Chars[pos + i]) == AsciiLower(word[i]))
            ++i;
        if (i < qsizetype(word.size()))
            continue;
        if (wordEnd < m_Length) {
            // A word ends before a separator, a special character or a comment; running into
            // a quote it becomes a string, and any other character continues it.
            TCommentKind opened = ckNone;
            const TCodeStep step = CodeStepAt(wordEnd, opened);
            if (step != csSeparator && step != csSpecial && step != csOpenComment)
                continue;
        }
        end = wordEnd;
        return true;
    }
    return false;
}

// Whether [from, to), a run of whole tokens outside strings and comments, holds a token other
// than separators and comments.
bool TSQLParser::HoldsContent(qsizetype from, qsizetype to) const
{
    qsizetype p = from;
    while (p < to) {
        TCommentKind opened = ckNone;
        switch (CodeStepAt(p, opened)) {
        case csSeparator:
            ++p;
            break;
        case csOpenComment:
            p = opened == ckBlock ? BlockCommentCloser(p + 2) + 2 : LineBreak(p + 2);
            break;
        default:
            return true;
        }
    }
    return false;
}

// Cuts at a delimiter found by the scan, in the state the token reading has on that token.
// False when the cut's event changed the text, the position or the classes: the scan's view
// no longer holds.
bool TSQLParser::CutAtScannedDelimiter(const TScannedDelimiter& delimiter, qsizetype regionStart)
{
    const char16_t* const chars = m_Chars;
    const quint32 generation = m_ClassGeneration;
    m_StatementHasContent = m_StatementHasContent || HoldsContent(regionStart, delimiter.start);
    m_TokenStart = delimiter.start;
    m_TokenEnd = m_Pos = delimiter.end;
    m_TokenStripped = false;
    EndStatementAtToken();
    return m_Chars == chars && m_ClassGeneration == generation && m_Pos == delimiter.end && !m_Eof
           && !m_InString && m_CommentKind == ckNone && m_CountFromStatement;
}
