#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// The statement splitter: cuts a SQL script into statements at statement delimiters that stand
// outside strings and comments, and at the end of the text. It knows quotes, comments and
// delimiters only; it never looks at keywords.
//
// Splitting a whole script: SetSQL(text), Restart(), NextToken() until Eof(), then read the
// statements with GetStatementCount()/GetStatement(). ReadToEnd() does the same loop at once
// and is much quicker for callers that only want the statements.
//
// Positions (where a statement or a token begins) count UTF-16 code units of the QString, not
// bytes: a Japanese character is one position, a character outside the Basic Multilingual Plane
// two, and neither half of such a pair is ever taken for a quote, separator or comment mark.
//
// A dollar-quoted string ($$...$$ or $tag$...$tag$, as PostgreSQL writes function bodies) is a
// string like a quoted one, so the semicolons of a function body never cut it; its opening "$"
// must not follow a letter, digit, "_" or "$" (that "$" belongs to a name) and its tag is a name
// without "$", so that parameters such as $1 stay ordinary words. It is read so only while "$"
// has no class of its own.
//
// Two deliberate departures from the classic line-oriented behaviour: a string literal runs
// across line breaks (as the servers read it; an unterminated one runs to the end of the text),
// and a statement made only of comments and separators is dropped like an empty one, so that a
// trailing comment never becomes the statement whose result is shown.

enum TSQLParserTokenKind : quint8 {
    ptString = 0,      // a token containing a string, from before its opening quote to its closing one
    ptSymbol = 1,      // a word
    ptComment = 2,     // a comment mark: "/*", "*/", "--" or "//"
    ptSeparator = 3,   // one separator character: TAB, LF, CR, space, "," or ";"
    ptSpecial = 4,     // one of the special characters
    ptDelimiter = 5,   // a token that matched a statement delimiter
    ptCommentText = 6, // text inside a comment
};

// One statement of the script, already trimmed. Its text stays in the splitter's copy of the
// script until it is asked for, so splitting copies nothing; a statement therefore lives only as
// long as the splitter's list (the next SetSQL or Reset discards it) and cannot be copied out.
class TStatement {
public:
    explicit TStatement(QStringView text) : m_Text(text) {}
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    QString SQL() const { return m_Text.toString(); }

private:
    QStringView m_Text;
};

class TSQLParser;
namespace SQLParserSearch {
class TCharacterFinder;
}
using TEndOfStatement = std::function<void(TSQLParser* Sender, const QString& SQLStatement)>;

class TSQLParser : public QObject {
    Q_OBJECT

public:
    // Defaults: delimiters "GO" and ";" (words match whole words in any letter case),
    // CountFromStatement on, everything else empty or off.
    explicit TSQLParser(QObject* AOwner = nullptr);
    ~TSQLParser() override;

    bool IsEOFStmtDelimiter() const { return m_IsEOFStmtDelimiter; }
    void SetIsEOFStmtDelimiter(bool value) { m_IsEOFStmtDelimiter = value; }
    // Each character is a quote character. Throws EVgError "Illegal string delimiter." when a
    // character is a separator, a special character or part of a statement delimiter.
    const QString& StringDelimiters() const { return m_StringDelimiters; }
    void SetStringDelimiters(const QString& value);
    // Each character is a one-character token. Throws EVgError "Illegal special character."
    // when a character is a separator, a quote character or part of a statement delimiter.
    const QString& SpecialCharacters() const { return m_SpecialCharacters; }
    void SetSpecialCharacters(const QString& value);
    bool RemoveStrDelimiter() const { return m_RemoveStrDelimiter; }
    void SetRemoveStrDelimiter(bool value) { m_RemoveStrDelimiter = value; }
    bool CountFromStatement() const { return m_CountFromStatement; }
    void SetCountFromStatement(bool value) { m_CountFromStatement = value; }
    const QString& SQL() const { return m_SQL; }
    // Replaces the text and resets the splitter (the previous statements are discarded).
    void SetSQL(const QString& value);
    const QStringList& StatementDelimiters() const { return m_StatementDelimiters; }
    void SetStatementDelimiters(const QStringList& value);
    const TEndOfStatement& OnStatementDelimiter() const { return m_OnStatementDelimiter; }
    void SetOnStatementDelimiter(TEndOfStatement handler);

    // Rewinds to the start of the text and forgets all statements; does nothing before any text
    // was assigned.
    void Reset();
    // Reset, then the first token.
    void Restart();
    // Reads the next token, cuts a statement at a delimiter and, after the token that took the
    // last character, at the end of the text. Does nothing once Eof() is set.
    void NextToken()
    {
        // Blanks between words are nearly half of all tokens: they are taken here, without a
        // call, whenever nothing else can happen (not the last character, not a delimiter, not
        // inside a string or comment).
        const qsizetype pos = m_Pos;
        if (pos + 1 < m_Length && !m_Eof && m_CommentKind == ckNone && !m_InString
            && m_Chars[pos] < 128 && m_PlainSeparator[m_Chars[pos]]) {
            m_TokenStart = pos;
            m_TokenEnd = m_Pos = pos + 1;
            m_TokenKind = ptSeparator;
            m_TokenStripped = false;
            return;
        }
        ReadNextToken();
    }

    // The same as calling NextToken() until Eof(): the same statements, events and state at
    // the end. Between statement delimiters no token is read one by one (the tokens of the
    // last statement are): a script splits in one pass over its text.
    void ReadToEnd();

    // Throws std::out_of_range for an index outside 0 .. GetStatementCount() - 1.
    const TStatement& GetStatement(int Index) const;
    int GetStatementCount() const { return static_cast<int>(m_Statements.size()); }

    bool Eof() const { return m_Eof; }
    QString Token() const;
    // Where the current token begins in the text.
    qsizetype TokenStart() const { return m_TokenStart; }
    TSQLParserTokenKind TokenKind() const { return m_TokenKind; }
    // Word tokens read (since the last statement when CountFromStatement is on).
    int TokenCount() const { return m_TokenCount; }

protected:
    // Cuts the current statement (at the delimiter token just read, or at the end of the text),
    // keeps it unless it holds nothing but comments and separators, and fires
    // OnStatementDelimiter with it.
    virtual void DoEndOfStatement();

private:
    enum TCommentKind : quint8 { ckNone, ckBlock, ckLineSlash, ckLineDash };

    // Character classes (bits of m_AsciiClass and ClassOf).
    enum : quint8 {
        kSeparator = 1,
        kSpecial = 2,
        kQuote = 4,
        kCommentLead = 8,         // "/" and "-": a comment opener when the next character completes it
        kDelimiterCharacter = 16, // a statement delimiter by itself (";")
        kDollarLead = 32,         // "$": opens a dollar-quoted string when a tag follows
        kLexical = kSeparator | kSpecial | kQuote | kCommentLead | kDollarLead,
    };
    // What a character outside strings and comments does; both the token reading and the
    // statement scan take it from CodeStepAt, so they cannot read a text differently.
    enum TCodeStep : quint8 {
        csSeparator,   // a token of its own
        csSpecial,     // a token of its own
        csOpenString,  // a quote opens a string
        csEmptyString, // two equal quotes: an empty string, which opens nothing
        csOpenComment, // "/*", "//" or "--"
        csOpenDollar,  // "$tag$" opens a dollar-quoted string
        csOrdinary,    // part of a word
    };

    void RebuildCharacterClasses();
    void ReadNextToken();
    void ReadMultiCharToken();
    bool ReadStringPart(qsizetype& pos);
    bool ReadCommentPart(qsizetype& pos);
    bool ReadPlainPart(qsizetype& pos);
    void AfterMultiCharToken();
    void AfterCodeToken(TSQLParserTokenKind kind, qsizetype end);
    void ReadCodeToken(quint8 firstClass);
    qsizetype NextPossibleWordEnd(qsizetype pos);
    void FillWordEndBits(qsizetype base);
    bool EqualsStatementDelimiter(qsizetype start, qsizetype length) const;
    void EndStatementAtToken();
    void EndOfText();
    void CutStatement(qsizetype end, qsizetype nextStart);
    quint8 ClassOf(char16_t c) const
    {
        return c < 128 ? m_AsciiClass[c] : m_WideClassCharacters ? WideClassOf(c) : quint8(0);
    }
    quint8 WideClassOf(char16_t c) const;
    static TCommentKind CommentOpenedBy(char16_t c, char16_t next)
    {
        if (c == u'/')
            return next == u'*' ? ckBlock : next == u'/' ? ckLineSlash : ckNone;
        return c == u'-' && next == u'-' ? ckLineDash : ckNone;
    }
    // The character at pos (before the end of the text), outside strings and comments; sets
    // opened for csOpenComment. The order of the tests decides between classes a character
    // may share ("/" made a special character is no comment opener).
    TCodeStep CodeStepAt(qsizetype pos, TCommentKind& opened) const
    {
        const char16_t c = m_Chars[pos];
        const char16_t next = pos + 1 < m_Length ? m_Chars[pos + 1] : 0;
        const quint8 cls = ClassOf(c);
        if (cls & kSeparator)
            return csSeparator;
        if (cls & kQuote)
            return next == c ? csEmptyString : csOpenString;
        if (cls & kSpecial)
            return csSpecial;
        if (cls & kCommentLead) {
            opened = CommentOpenedBy(c, next);
            if (opened != ckNone)
                return csOpenComment;
        }
        if ((cls & kDollarLead) && DollarTagLengthAt(pos) > 0)
            return csOpenDollar;
        return csOrdinary;
    }
    // The length of the "$tag$" that opens a dollar-quoted string at pos, 0 when none does.
    qsizetype DollarTagLengthAt(qsizetype pos) const;
    // Where the dollar-quoted string opened by the tag at tagStart is closed: the first
    // position at or after from where the same tag stands again, m_Length when it never does.
    qsizetype DollarStringCloser(qsizetype from, qsizetype tagStart, qsizetype tagLength) const;
    // Where a string or comment that is open at from ends: the closing quote (a doubled quote
    // is part of the string), the "*" of "*/", the line break; m_Length when it never ends.
    qsizetype ClosingQuote(qsizetype from, char16_t quote) const;
    qsizetype BlockCommentCloser(qsizetype from) const;
    qsizetype LineBreak(qsizetype from) const;

    // The statement scan behind ReadToEnd (SQLParserStatementScan.cpp).
    struct TScannedDelimiter {
        qsizetype start = -1;
        qsizetype end = -1;
    };
    void RebuildStatementScan();
    void ScanStatements();
    TScannedDelimiter NextStatementDelimiter(const SQLParserSearch::TCharacterFinder& stops,
                                             qsizetype& pos, qsizetype& tokenBoundary) const;
    bool IsWordDelimiterAt(qsizetype pos, qsizetype tokenBoundary, qsizetype& end) const;
    bool HoldsContent(qsizetype from, qsizetype to) const;
    bool CutAtScannedDelimiter(const TScannedDelimiter& delimiter, qsizetype regionStart);

    QString m_SQL;
    bool m_TextAssigned = false;
    const char16_t* m_Chars = nullptr; // m_SQL's characters, read in place
    qsizetype m_Length = 0;
    qsizetype m_Pos = 0;

    bool m_Eof = false;
    qsizetype m_TokenStart = 0;
    qsizetype m_TokenEnd = 0;
    QString m_StrippedToken; // the token when RemoveStrDelimiter changed it
    bool m_TokenStripped = false;
    TSQLParserTokenKind m_TokenKind = ptString;
    TCommentKind m_CommentKind = ckNone;
    bool m_InString = false;
    char16_t m_OpenDelimiter = 0; // "$" for a dollar-quoted string
    // The opening tag of the dollar-quoted string being read; its length is 0 while none is.
    qsizetype m_DollarTagStart = 0;
    qsizetype m_DollarTagLength = 0;
    int m_TokenCount = 0;
    bool m_CuttingAtEnd = false;

    QString m_StringDelimiters;
    QString m_SpecialCharacters;
    bool m_RemoveStrDelimiter = false;
    bool m_IsEOFStmtDelimiter = false;
    bool m_CountFromStatement = true;
    QStringList m_StatementDelimiters;
    TEndOfStatement m_OnStatementDelimiter;

    std::deque<TStatement> m_Statements;
    qsizetype m_StatementStart = 0;
    bool m_StatementHasContent = false; // a token other than comments and separators was read

    // Character classes of ASCII characters; quote and special characters beyond ASCII are
    // looked up in the strings themselves.
    quint8 m_AsciiClass[128] = {};
    bool m_WideClassCharacters = false;
    bool m_PlainSeparator[128] = {}; // a separator that is no statement delimiter
    // No ASCII letter, digit, "_" or character beyond ASCII is a quote or special character, so
    // words can be measured with the bit map below.
    bool m_LettersArePlain = true;
    // Bit i: the character at m_WordEndBase + i may end a word (anything but an ASCII letter,
    // digit or "_"; every position past the text).
    qsizetype m_WordEndBase = -64;
    quint64 m_WordEndBits = 0;
    // The delimiters upper-cased, and which token lengths can match one at all (bit n: length
    // n; longer ones share bit 63), so that most tokens are rejected without comparing.
    std::vector<std::u16string> m_UpperDelimiters;
    quint64 m_DelimiterLengths = 0;

    // The statement scan: whether it can read this configuration at all (ASCII quote and
    // special characters, delimiters that are separators or words of ASCII letters, digits and
    // "_"), the characters it stops at outside strings and comments, and the word delimiters.
    bool m_StatementScanPossible = false;
    std::u16string m_CodeStops;
    std::vector<std::u16string> m_WordDelimiters;
    // Changes with every change of the classes, so that a scan notices one made by an event.
    quint32 m_ClassGeneration = 0;
};

// The settings of the data module's splitter that runs every script: only ";" ends a
// statement, and so does the end of the text; quotes ' and "; special characters ":=(.)".
void ConfigureScriptSplitter(TSQLParser& parser);
