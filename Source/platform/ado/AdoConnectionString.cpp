#include "platform/ado/AdoConnectionString.h"

#include "platform/ado/AdoError.h"

#include <QRegularExpression>

namespace {

bool SameKey(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool KeyIsOneOf(const QString& key, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (SameKey(key, QLatin1String(name)))
            return true;
    return false;
}

[[noreturn]] void ThrowMalformed(const QString& text)
{
    TAdoErrorInfo info;
    info.Source = QStringLiteral("Quillet");
    info.SqlState = QStringLiteral("HY000");
    info.Description = QStringLiteral("接続文字列の形式が正しくありません。引用符が閉じられていません。");
    Q_UNUSED(text); // the text may hold a password: it is not repeated in the message
    throw EAdoError(info);
}

// Reads a quoted value starting at text[pos] (the quote); the closing quote is doubled inside.
QString ReadQuoted(const QString& text, qsizetype& pos, QChar open, QChar close)
{
    QString value;
    ++pos;
    while (pos < text.size()) {
        const QChar c = text[pos];
        if (c == close) {
            if (pos + 1 < text.size() && text[pos + 1] == close) {
                value += close;
                pos += 2;
                continue;
            }
            ++pos;
            return value;
        }
        value += c;
        ++pos;
    }
    ThrowMalformed(text);
}

// Where an unquoted "File Name" value ends: at the first ";" that starts another pair. A UDL
// path may hold ";" itself ("/tmp/a;b.udl"), but a password or any other pair after the path
// stays a pair of its own.
qsizetype FileNameEnd(const QString& text, qsizetype pos)
{
    static const QRegularExpression nextPair(QStringLiteral(";(?=\\s*[A-Za-z][A-Za-z0-9 _]*=)"));
    const QRegularExpressionMatch match = nextPair.match(text, pos);
    return match.hasMatch() ? match.capturedStart() : text.size();
}

// Walks "key=value;key=value" text: blanks and ";" between pairs are skipped and a segment
// without "=" is a key with an empty value, as ADO and ODBC both accept it. readValue(key, pos,
// semi) reads the value that starts at pos (blanks after "=" already skipped), leaves pos at the
// ";" that ends it or at the end; semi is the first ";" after the "=" (-1 when none).
template <typename ReadValue>
TConnectionPairs ScanPairs(const QString& text, ReadValue readValue)
{
    TConnectionPairs pairs;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        while (pos < n && (text[pos].isSpace() || text[pos] == u';'))
            ++pos;
        if (pos >= n)
            break;
        const qsizetype eq = text.indexOf(u'=', pos);
        const qsizetype semi = text.indexOf(u';', pos);
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            const qsizetype end = semi < 0 ? n : semi;
            pairs.append({text.mid(pos, end - pos).trimmed(), QString()});
            pos = end;
            continue;
        }
        const QString key = text.mid(pos, eq - pos).trimmed();
        pos = eq + 1;
        while (pos < n && text[pos].isSpace())
            ++pos;
        const QString value = readValue(key, pos, semi);
        pairs.append({key, value});
    }
    return pairs;
}

// The value up to the next ";" (or the end), outer blanks trimmed.
QString ReadPlainValue(const QString& text, qsizetype& pos, qsizetype semi)
{
    const qsizetype end = semi < 0 ? text.size() : semi;
    const QString value = text.mid(pos, end - pos).trimmed();
    pos = end;
    return value;
}

void SkipToSeparator(const QString& text, qsizetype& pos)
{
    while (pos < text.size() && text[pos] != u';')
        ++pos;
}

TConnectionPairs ParsePairs(const QString& text)
{
    const qsizetype n = text.size();
    return ScanPairs(text, [&](const QString& key, qsizetype& pos, qsizetype semi) {
        QString value;
        if (SameKey(key, QLatin1String("File Name")) && pos < n && text[pos] != u'"'
            && text[pos] != u'\'') {
            const qsizetype end = FileNameEnd(text, pos);
            value = text.mid(pos, end - pos).trimmed();
            while (value.endsWith(u';'))
                value.chop(1);
            pos = end;
        } else if (pos < n && (text[pos] == u'"' || text[pos] == u'\'')) {
            value = ReadQuoted(text, pos, text[pos], text[pos]);
            SkipToSeparator(text, pos);
        } else if (pos < n && text[pos] == u'{') {
            value = ReadQuoted(text, pos, u'{', u'}');
            SkipToSeparator(text, pos);
        } else {
            value = ReadPlainValue(text, pos, semi);
        }
        return value;
    });
}

bool HasOuterBlank(const QString& value)
{
    return !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
}

// A value the ADO reader would take apart or strip is quoted: ';' ends it, a leading quote or
// brace starts a quoted value, outer blanks are trimmed.
QString QuoteAdoValue(const QString& value, bool always = false)
{
    const bool needs = always || value.contains(u';') || value.contains(u'"') || value.contains(u'\'')
                       || value.startsWith(u'{') || HasOuterBlank(value);
    if (!needs)
        return value;
    QString quoted = value;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

bool IsPasswordKey(const QString& key)
{
    return KeyIsOneOf(key, {"Password", "PWD"});
}

// Keys of ADO and its OLE DB services that mean nothing to an ODBC driver.
bool IsAdoOnlyKey(const QString& key)
{
    return KeyIsOneOf(key, {"Provider", "Persist Security Info", "Prompt", "Mode", "Connect Timeout",
                            "General Timeout", "Locale Identifier", "OLE DB Services",
                            "Window Handle", "Extended Properties", "File Name",
                            "Asynchronous Processing", "Bind Flags", "Protection Level",
                            "Impersonation Level", "Integrated Security", "Location",
                            "Cache Authentication", "Encrypt Password", "Mask Password",
                            "Persist Encrypted"});
}

QString OdbcKeyOf(const QString& key)
{
    if (SameKey(key, QLatin1String("Data Source")))
        return QStringLiteral("DSN");
    if (SameKey(key, QLatin1String("User ID")))
        return QStringLiteral("UID");
    if (SameKey(key, QLatin1String("Password")))
        return QStringLiteral("PWD");
    if (SameKey(key, QLatin1String("Initial Catalog")))
        return QStringLiteral("DATABASE");
    return key;
}

QString MaskedOdbcText(const QString& text);

void RemovePasswords(TConnectionPairs& pairs)
{
    pairs.removeIf([](const QPair<QString, QString>& pair) { return IsPasswordKey(pair.first); });
}

} // namespace

namespace AdoOdbcText {

TConnectionPairs Parse(const QString& text)
{
    const qsizetype n = text.size();
    return ScanPairs(text, [&](const QString&, qsizetype& pos, qsizetype semi) {
        if (pos >= n || text[pos] != u'{')
            return ReadPlainValue(text, pos, semi);
        // Braced: "}}" stands for "}", the first single "}" closes; an unclosed brace runs to
        // the end.
        QString value;
        ++pos;
        while (pos < n) {
            if (text[pos] == u'}') {
                if (pos + 1 < n && text[pos + 1] == u'}') {
                    value += u'}';
                    pos += 2;
                    continue;
                }
                ++pos;
                break;
            }
            value += text[pos++];
        }
        SkipToSeparator(text, pos);
        return value;
    });
}

bool NeedsBraces(const QString& value)
{
    return value.contains(u';') || value.contains(u'}') || value.startsWith(u'{') || value.startsWith(u'"')
           || value.startsWith(u'\'') || HasOuterBlank(value);
}

QString QuoteValue(const QString& value)
{
    if (!NeedsBraces(value))
        return value;
    return u'{' + QString(value).replace(QStringLiteral("}"), QStringLiteral("}}")) + u'}';
}

QString Write(const TConnectionPairs& pairs)
{
    QStringList parts;
    for (const auto& [key, value] : pairs)
        parts << key + u'=' + QuoteValue(value);
    return parts.join(u';');
}

QString Value(const TConnectionPairs& pairs, const QString& key)
{
    for (const auto& pair : pairs)
        if (SameKey(pair.first, key))
            return pair.second;
    return QString();
}

} // namespace AdoOdbcText

namespace {

QString MaskedOdbcText(const QString& text)
{
    TConnectionPairs pairs = AdoOdbcText::Parse(text);
    for (auto& pair : pairs)
        if (IsPasswordKey(pair.first))
            pair.second = QStringLiteral("********");
    return AdoOdbcText::Write(pairs);
}

} // namespace

TAdoConnectionString::TAdoConnectionString(const QString& text) : m_pairs(ParsePairs(text)) {}

TAdoConnectionString TAdoConnectionString::FromPairs(TConnectionPairs pairs)
{
    TAdoConnectionString cs;
    cs.m_pairs = std::move(pairs);
    return cs;
}

QString TAdoConnectionString::ToString() const
{
    // An unquoted "File Name" runs on to the next ";" that starts a key the reader knows as one;
    // before any other key it is quoted, so that the pair after it stays a pair of its own.
    static const QRegularExpression readableKey(QStringLiteral("^\\s*[A-Za-z][A-Za-z0-9 _]*$"));
    QStringList parts;
    for (qsizetype i = 0; i < m_pairs.size(); ++i) {
        const auto& [key, value] = m_pairs[i];
        const bool beforeUnreadableKey = SameKey(key, QLatin1String("File Name")) && i + 1 < m_pairs.size()
                                         && !readableKey.match(m_pairs[i + 1].first).hasMatch();
        parts << key + u'=' + QuoteAdoValue(value, beforeUnreadableKey);
    }
    return parts.join(u';');
}

bool TAdoConnectionString::Contains(const QString& key) const
{
    for (const auto& pair : m_pairs)
        if (SameKey(pair.first, key))
            return true;
    return false;
}

QString TAdoConnectionString::Value(const QString& key) const
{
    for (const auto& pair : m_pairs)
        if (SameKey(pair.first, key))
            return pair.second;
    return QString();
}

void TAdoConnectionString::SetValue(const QString& key, const QString& value)
{
    for (auto& pair : m_pairs) {
        if (SameKey(pair.first, key)) {
            pair.second = value;
            return;
        }
    }
    m_pairs.append({key, value});
}

void TAdoConnectionString::Remove(const QString& key)
{
    m_pairs.removeIf([&](const QPair<QString, QString>& pair) { return SameKey(pair.first, key); });
}

TAdoProviderKind TAdoConnectionString::ProviderKind() const
{
    if (Contains(QStringLiteral("File Name")))
        return TAdoProviderKind::UdlFile;
    const QString provider = ProviderName().trimmed();
    if (provider.isEmpty() || provider.compare(QLatin1String("MSDASQL"), Qt::CaseInsensitive) == 0
        || provider.startsWith(QLatin1String("MSDASQL."), Qt::CaseInsensitive))
        return TAdoProviderKind::Odbc;
    if (provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
        return TAdoProviderKind::Sqlite;
    return TAdoProviderKind::Unsupported;
}

bool TAdoConnectionString::PersistSecurityInfo() const
{
    return Value(QStringLiteral("Persist Security Info")).trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

QString TAdoConnectionString::StoredForm() const
{
    if (PersistSecurityInfo())
        return ToString();
    TAdoConnectionString copy = *this;
    RemovePasswords(copy.m_pairs);
    // Every Extended Properties pair, not just the first: the driver gets all of them merged.
    for (auto& [key, value] : copy.m_pairs) {
        if (!SameKey(key, QLatin1String("Extended Properties")))
            continue;
        TConnectionPairs inner = AdoOdbcText::Parse(value);
        RemovePasswords(inner);
        value = AdoOdbcText::Write(inner);
    }
    return copy.ToString();
}

QString TAdoConnectionString::MaskedForm() const
{
    TAdoConnectionString copy = *this;
    for (auto& pair : copy.m_pairs) {
        if (IsPasswordKey(pair.first))
            pair.second = QStringLiteral("********");
        else if (SameKey(pair.first, QLatin1String("Extended Properties")))
            pair.second = MaskedOdbcText(pair.second);
    }
    return copy.ToString();
}

TConnectionPairs TAdoConnectionString::OdbcPairs() const
{
    TConnectionPairs odbc;
    auto add = [&](const QString& key, const QString& value) {
        for (const auto& pair : odbc)
            if (SameKey(pair.first, key))
                return; // the first occurrence wins, as in the driver manager
        odbc.append({key, value});
    };
    for (const auto& [key, value] : m_pairs) {
        if (SameKey(key, QLatin1String("Extended Properties"))) {
            for (const auto& [innerKey, innerValue] : AdoOdbcText::Parse(value))
                add(OdbcKeyOf(innerKey), innerValue);
            continue;
        }
        if (IsAdoOnlyKey(key) || key.isEmpty())
            continue;
        add(OdbcKeyOf(key), value);
    }
    return odbc;
}

QString TAdoConnectionString::OdbcConnectionString() const
{
    return AdoOdbcText::Write(OdbcPairs());
}

QString TAdoConnectionString::OdbcDsn() const
{
    return AdoOdbcText::Value(OdbcPairs(), QStringLiteral("DSN"));
}

QString TAdoConnectionString::OdbcDriver() const
{
    return AdoOdbcText::Value(OdbcPairs(), QStringLiteral("DRIVER"));
}

QString TAdoConnectionString::UserName() const
{
    return AdoOdbcText::Value(OdbcPairs(), QStringLiteral("UID"));
}

QString TAdoConnectionString::Password() const
{
    return AdoOdbcText::Value(OdbcPairs(), QStringLiteral("PWD"));
}

QString AdoUnsupportedProviderMessage(const QString& provider)
{
    return QStringLiteral("プロバイダー \"%1\" はサポートされていません。使用できるプロバイダーは "
                          "MSDASQL (ODBC データソースまたは DRIVER= の接続文字列)、SQLite "
                          "(SQLite データベースファイル)、FILE NAME= (UDL ファイル) です。")
        .arg(provider);
}
