#pragma once
#include <QList>
#include <QPair>
#include <QString>

// ADO connection strings ("Provider=MSDASQL.1;Data Source=X;User ID=u;Password=p",
// values optionally quoted with " or ', Extended Properties="DSN=x;UID=y") parsed into ordered
// key/value pairs and written back, plus what the layer derives from them: the provider, the
// ODBC connection string handed to the driver manager, the SQLite file, the UDL file, and the
// form that may be stored (password dropped unless Persist Security Info=True).
//
// Keys compare without letter case and keep the spelling and order they were given in.
//
// ADO and ODBC quote values differently (ADO: "..." or '...' with the quote doubled; ODBC:
// {...} with "}" doubled, nothing else special), so an ODBC string is only ever read and
// written by the ODBC rules below, never by the ADO parser.

using TConnectionPairs = QList<QPair<QString, QString>>;

namespace AdoOdbcText {
// Reads "key=value;key={value}"; never fails (an unclosed brace runs to the end).
TConnectionPairs Parse(const QString& text);
// Writes the pairs, bracing every value that would not read back as itself.
QString Write(const TConnectionPairs& pairs);
// Whether the value travels only in braces (";", a brace, a leading quote, outer blanks). The
// driver manager reads braces, but drivers read the string again by rules of their own: the
// SQLite driver and psqlODBC take "DSN={a;b}" for a data source "{a".
bool NeedsBraces(const QString& value);
QString QuoteValue(const QString& value);
// The first value of the key (letter case ignored), empty when missing.
QString Value(const TConnectionPairs& pairs, const QString& key);
} // namespace AdoOdbcText

enum class TAdoProviderKind {
    Odbc,      // MSDASQL (also no Provider at all, as in ADO): ODBC DSN or DRIVER= string
    Sqlite,    // "Provider=SQLite;Data Source=path": a SQLite file opened directly
    UdlFile,   // "FILE NAME=path": the connection string is read from a UDL file
    Unsupported,
};

class TAdoConnectionString {
public:
    TAdoConnectionString() = default;
    // Parses; malformed text (an unterminated quote) raises EAdoError.
    explicit TAdoConnectionString(const QString& text);
    static TAdoConnectionString Parse(const QString& text) { return TAdoConnectionString(text); }
    static TAdoConnectionString FromPairs(TConnectionPairs pairs);

    // Writes "key=value;..." back, quoting every value that would not read back as itself
    // (';', a quote, a leading brace, outer blanks).
    QString ToString() const;

    bool Contains(const QString& key) const;
    // Empty when the key is missing.
    QString Value(const QString& key) const;
    // Replaces the value of an existing key in place, else appends the pair.
    void SetValue(const QString& key, const QString& value);
    void Remove(const QString& key);
    const TConnectionPairs& Pairs() const { return m_pairs; }
    bool IsEmpty() const { return m_pairs.isEmpty(); }

    // Provider of the string; "Provider" missing means ODBC, as ADO's default provider.
    TAdoProviderKind ProviderKind() const;
    QString ProviderName() const { return Value(QStringLiteral("Provider")); }
    // "Persist Security Info" is exactly "True" (ADO compares it as a Boolean text).
    bool PersistSecurityInfo() const;
    // The connection string with every Password / PWD removed unless PersistSecurityInfo(),
    // those inside every Extended Properties value included.
    QString StoredForm() const;
    // The connection string with every password replaced by "********", for showing.
    QString MaskedForm() const;

    // For ODBC: the string for SQLDriverConnect. ADO keys become ODBC keys (Data Source->DSN,
    // User ID->UID, Password->PWD, Initial Catalog->DATABASE), Extended Properties is merged in,
    // ADO-only keys (Provider, Persist Security Info, Prompt, Connect Timeout ...) are left out,
    // everything else is passed on as written. A data source whose name needs braces is connected
    // to by name instead (AdoOdbcDriver.cpp).
    QString OdbcConnectionString() const;
    TConnectionPairs OdbcPairs() const;
    // The ODBC data source name (DSN / Data Source) or driver (DRIVER=), empty when absent.
    QString OdbcDsn() const;
    QString OdbcDriver() const;

    // The user and password the string carries, under either the ADO or the ODBC key.
    QString UserName() const;
    QString Password() const;

private:
    TConnectionPairs m_pairs;
};

// The message naming the supported providers, for any other provider.
QString AdoUnsupportedProviderMessage(const QString& provider);
