#include "platform/ado/AdoPlainQuery.h"

#include "platform/sqlparser/SqlTokenizer.h"

namespace {

bool IsAnyKeyword(QStringView word, std::initializer_list<const char16_t*> keywords)
{
    for (const char16_t* keyword : keywords)
        if (IsSqlKeyword(word, keyword))
            return true;
    return false;
}

} // namespace

bool AdoIsPlainQuery(QStringView sql)
{
    QStringView first;
    QStringView previous;
    bool afterWith = false;
    bool afterReplace = false; // SQLite's REPLACE INTO, unless the word calls replace()
    TSqlTokenizer tokenizer(sql);
    TSqlToken token;
    while (tokenizer.Next(token)) {
        if (token.IsTrivia())
            continue;
        if (first.isEmpty()) {
            if (token.IsSymbol(sql, u'('))
                continue;
            if (token.Kind != TSqlTokenKind::Word)
                return false;
            first = token.TextIn(sql);
            if (IsAnyKeyword(first, {u"SELECT", u"VALUES", u"TABLE", u"SHOW"}))
                return true;
            if (!IsSqlKeyword(first, u"WITH"))
                return false;
            afterWith = true;
            continue;
        }
        // Inside a WITH: a part that changes rows makes the whole a change. FOR UPDATE and FOR
        // NO KEY UPDATE only lock the rows a query reads.
        if (afterReplace && !token.IsSymbol(sql, u'('))
            return false;
        afterReplace = false;
        if (token.Kind == TSqlTokenKind::Word) {
            const QStringView word = token.TextIn(sql);
            if (IsAnyKeyword(word, {u"INSERT", u"DELETE", u"MERGE"}))
                return false;
            afterReplace = IsSqlKeyword(word, u"REPLACE");
            if (IsSqlKeyword(word, u"UPDATE") && !IsAnyKeyword(previous, {u"FOR", u"KEY"}))
                return false;
            previous = word;
        } else {
            previous = QStringView();
        }
    }
    return afterWith && !afterReplace;
}
