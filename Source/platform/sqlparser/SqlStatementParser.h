#pragma once
#include "platform/sqlparser/SqlTokenizer.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

// Reads which tables a SQL statement names, for completion: the references of its FROM and
// JOIN lists and the targets of UPDATE, INSERT INTO and DELETE FROM, each with its alias. Only
// the statement's own level is read: a sub-query in parentheses is one derived table (or, in a
// condition, skipped); its own tables are read when its text is handed over by itself. Strings
// and comments never count, and text that is no valid SQL still gives what can be read.

struct TSqlTableReference {
    QString Alias;       // as written (quotes kept); empty without one
    QString TableName;   // the last part of the name as written; empty for a derived table
    QString OwnerPrefix; // the parts before the name with their trailing ".", e.g. "dbo."
    QString Text;        // the whole reference as written, alias included
    bool Derived = false; // a sub-query in parentheses
};

class TSqlStatementParser {
public:
    // Reads the text; of several statements, the last one that holds anything counts.
    void SetSQL(const QString& sql);
    const QString& SQL() const { return m_SQL; }
    const std::vector<TSqlTableReference>& TableReferences() const { return m_References; }

private:
    void Parse();
    // Reads one reference starting at significant token k; returns the index after it.
    size_t ReadReference(size_t k, bool columnListMayFollow);
    size_t MatchingParenthesis(size_t open) const;
    QStringView TokenText(size_t k) const { return m_Tokens[k].TextIn(m_SQL); }
    bool IsSymbolAt(size_t k, char16_t c) const { return k < m_Tokens.size() && m_Tokens[k].IsSymbol(m_SQL, c); }
    bool IsNameAt(size_t k) const;
    bool IsKeywordAt(size_t k, QStringView upperKeyword) const;

    QString m_SQL;
    std::vector<TSqlToken> m_Tokens; // blanks and comments left out
    std::vector<TSqlTableReference> m_References;
};

// One statement of a script: 1-based positions (UTF-16 units) of its first character and of
// the ";" that ends it, or of the text's last character for the final statement.
struct TSqlStatementSpan {
    int StartPos = 0;
    int EndPos = 0;
};

// Hands the 1-based position of each ";" that stands outside strings, quoted names and comments
// to `cut`, in order, until `cut` returns false. The scan keeps no state across a ";", so a scan
// begun just after one finds what a scan of the whole text finds from there.
void ForEachStatementEnd(QStringView sql, const std::function<bool(int)>& cut);

// Cuts a script at the ";" that stand outside strings, quoted names and comments; text after
// the last ";" is one more statement.
std::vector<TSqlStatementSpan> SplitSqlStatements(QStringView sql);

// True when the text holds more than one statement: something other than blanks and comments
// after a ";" that stands outside strings, quoted names and comments.
bool HoldsSeveralStatements(QStringView sql);
