/*
 * Decides from the connection's DBMS name, matched as a case-insensitive substring, how a server
 * folds unquoted names and which quote character it uses. A catalog name part is quoted only when
 * writing it bare would not reach the same stored name; IsPlainIdentifier and KeepsItsCase
 * together make that test. FoldUnquotedName applies the same folding rule to a word.
 */
#include "core/CatalogNames.h"

#include "Common/SQLReservedWords.h"
#include "Common/SQLUtils.h"

namespace {

enum class TNameFolding { None, Lower, Upper };

bool Mentions(const QString& dbmsName, const char* server)
{
    return dbmsName.contains(QLatin1String(server), Qt::CaseInsensitive);
}

// How the server stores an unquoted identifier.
TNameFolding FoldingOf(const QString& dbmsName)
{
    // PostgreSQL is tested first; a name that mentions none of the listed servers keeps letter
    // case.
    if (Mentions(dbmsName, "PostgreSQL"))
        return TNameFolding::Lower;
    if (Mentions(dbmsName, "Oracle") || Mentions(dbmsName, "DB2") || Mentions(dbmsName, "Firebird")
        || Mentions(dbmsName, "InterBase"))
        return TNameFolding::Upper;
    return TNameFolding::None;
}

// A reserved word is no plain name: unquoted, a column named user reads as CURRENT_USER.
bool IsPlainIdentifier(const QString& part)
{
    if (part.isEmpty() || IsSqlReservedWord(part))
        return false;
    // Only ASCII letters, underscore and digits pass, and a digit never in first place: "t1" is
    // plain, while "1t" and "naïve" are quoted.
    for (int i = 0; i < part.size(); ++i) {
        const QChar c = part[i];
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

bool KeepsItsCase(const QString& part, TNameFolding folding)
{
    switch (folding) {
    case TNameFolding::Lower:
        // For PostgreSQL "Orders" differs from its lower-case form and is quoted, while "orders"
        // stays bare.
        return part == part.toLower();
    case TNameFolding::Upper:
        return part == part.toUpper();
    case TNameFolding::None:
        break;
    }
    return true;
}

} // namespace

QChar IdentifierQuoteOf(const QString& dbmsName)
{
    return Mentions(dbmsName, "MySQL") || Mentions(dbmsName, "MariaDB") ? QChar(u'`') : QChar(u'"');
}

QString QuoteCatalogName(const QString& part, const QString& dbmsName)
{
    if (IsPlainIdentifier(part) && KeepsItsCase(part, FoldingOf(dbmsName)))
        return part;
    const QChar quote = IdentifierQuoteOf(dbmsName);
    QString inner = part;
    // For MySQL the part a`b becomes `a``b`.
    inner.replace(quote, QString(2, quote));
    return quote + inner + quote;
}

QString FoldUnquotedName(const QString& word, const QString& dbmsName)
{
    switch (FoldingOf(dbmsName)) {
    case TNameFolding::Lower:
        return word.toLower();
    case TNameFolding::Upper:
        return word.toUpper();
    case TNameFolding::None:
        break;
    }
    return word;
}

QString DefaultSchemaQuery(const QString& dbmsName)
{
    return Mentions(dbmsName, "PostgreSQL") ? QStringLiteral("SELECT current_schema()") : QString();
}

QString QuoteCatalogObjectName(const QString& schema, const QString& name, const QString& dbmsName)
{
    // An empty schema is not quoted, since QuoteCatalogName would turn it into a pair of quotes.
    return QualifyName(schema.isEmpty() ? QString() : QuoteCatalogName(schema, dbmsName),
                       QuoteCatalogName(name, dbmsName));
}
