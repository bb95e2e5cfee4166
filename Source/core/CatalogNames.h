#pragma once
#include <QString>

// Names from the catalog written into SQL that Quillet runs itself (record counts ...). A name
// part is quoted with the server's identifier quote, embedded quotes doubled, whenever it is
// not a plain identifier (a reserved word is none) or the server would fold its letter case;
// otherwise it stays as it is, so the statement reads as a person would write it.

// The identifier quote of a server, by the connection's DBMS name: "`" for MySQL and MariaDB,
// else the standard double quote.
QChar IdentifierQuoteOf(const QString& dbmsName);
// One name part, quoted when it needs to be.
QString QuoteCatalogName(const QString& part, const QString& dbmsName);
// The name a server stores for an identifier written without quotes: PostgreSQL folds it to
// lower case, Oracle, DB2 and Firebird to upper case, the others keep it as written.
QString FoldUnquotedName(const QString& word, const QString& dbmsName);
// The statement that names the schema a server resolves unqualified names in, where that is
// not simply the login user's: PostgreSQL's current_schema() (the user's own schema when one
// exists, else the first schema of the search path, usually "public"). Empty for other servers.
QString DefaultSchemaQuery(const QString& dbmsName);
// schema "." name, or the bare name when the schema is empty, each part quoted as needed.
QString QuoteCatalogObjectName(const QString& schema, const QString& name, const QString& dbmsName);
