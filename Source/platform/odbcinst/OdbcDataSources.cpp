/*
 * Lists installed ODBC drivers and reads, writes and removes data sources through the ODBC
 * installer API. Each data-source function first sets the installer's configuration mode to the
 * user or system file through TConfigModeScope. The scope's destructor restores ODBC_BOTH_DSN even
 * when an installer failure is thrown. Failures are thrown as EVgError, with the installer's first
 * error message appended when one can be read.
 */
#include "platform/odbcinst/OdbcDataSources.h"

#include "Common/VgError.h"

#include <QByteArray>
#include <odbcinst.h>
#include <sql.h>

namespace {

const char* const kOdbcIni = "odbc.ini";

// The installer works on the file of the configuration mode in force; the mode is put back to
// both files afterwards, as the driver manager expects for connecting.
class TConfigModeScope {
public:
    explicit TConfigModeScope(TOdbcDsnScope scope)
    {
        // TOdbcDsnScope::User selects the user file; any other value selects the system file.
        SQLSetConfigMode(scope == TOdbcDsnScope::User ? ODBC_USER_DSN : ODBC_SYSTEM_DSN);
    }
    ~TConfigModeScope() { SQLSetConfigMode(ODBC_BOTH_DSN); }
    TConfigModeScope(const TConfigModeScope&) = delete;
    TConfigModeScope& operator=(const TConfigModeScope&) = delete;
};

[[noreturn]] void ThrowInstallerError(const QString& what)
{
    DWORD code = 0;
    char message[SQL_MAX_MESSAGE_LENGTH] = {};
    WORD length = 0;
    QString reason;
    // Record 1 is the first queued installer error. If it cannot be read, only the given text is
    // used.
    if (SQLInstallerError(1, &code, message, sizeof message, &length) == SQL_SUCCESS)
        reason = QString::fromUtf8(message);
    throw EVgError(reason.isEmpty() ? what : what + QStringLiteral("\n") + reason);
}

// A list of NUL-terminated strings ended by an empty one, as the installer returns them.
QStringList SplitNulList(const QByteArray& buffer)
{
    QStringList items;
    // Splitting on NUL yields empty pieces between the final terminators, and these are dropped,
    // so "A\0B\0\0" gives A and B.
    for (const QByteArray& item : buffer.split('\0'))
        if (!item.isEmpty())
            items << QString::fromUtf8(item);
    return items;
}

QByteArray ProfileString(const char* section, const char* key)
{
    QByteArray buffer(64 * 1024, '\0');
    // A null section lists the section names and a null key lists the keys of the section; a
    // missing entry gives the empty default. A negative length is treated as empty.
    const int length = SQLGetPrivateProfileString(section, key, "", buffer.data(), buffer.size(), kOdbcIni);
    buffer.truncate(qMax(length, 0));
    return buffer;
}

} // namespace

QStringList OdbcDriverNames()
{
    QByteArray buffer(64 * 1024, '\0');
    WORD length = 0;
    // A failed query returns an empty list rather than an error.
    if (!SQLGetInstalledDrivers(buffer.data(), buffer.size(), &length))
        return QStringList();
    // The buffer is cut to the reported length so that its unused zero bytes add no items.
    buffer.truncate(length);
    return SplitNulList(buffer);
}

QList<TOdbcDataSource> OdbcDataSources(TOdbcDsnScope scope)
{
    TConfigModeScope mode(scope);
    QList<TOdbcDataSource> sources;
    for (const QString& name : SplitNulList(ProfileString(nullptr, nullptr))) {
        const QByteArray section = name.toUtf8();
        // The name is compared case-insensitively.
        if (section.compare("ODBC", Qt::CaseInsensitive) == 0)
            continue; // the driver manager's own options, not a data source
        sources.push_back({name, QString::fromUtf8(ProfileString(section.constData(), "Driver"))});
    }
    return sources;
}

TOdbcAttributes OdbcDataSourceAttributes(TOdbcDsnScope scope, const QString& name)
{
    TConfigModeScope mode(scope);
    const QByteArray section = name.toUtf8();
    TOdbcAttributes attributes;
    for (const QString& key : SplitNulList(ProfileString(section.constData(), nullptr))) {
        // The driver is passed to SQLWriteDSNToIni separately when writing, so its key is left out
        // of the attributes.
        if (key.compare(QLatin1String("Driver"), Qt::CaseInsensitive) == 0)
            continue;
        attributes.push_back({key, QString::fromUtf8(ProfileString(section.constData(), key.toUtf8().constData()))});
    }
    return attributes;
}

void WriteOdbcDataSource(TOdbcDsnScope scope, const QString& name, const QString& driver,
                         const TOdbcAttributes& attributes)
{
    // Both name checks run before the configuration mode is changed.
    if (name.trimmed().isEmpty())
        throw EVgError(QStringLiteral("データソース名を入力してください。"));
    // The driver manager's own rule, so that every name written here can be connected to.
    if (!SQLValidDSN(name.toUtf8().constData()))
        throw EVgError(QStringLiteral("データソース名 %1 には [ ] { } ( ) , ; ? * = ! @ \\ を使えません。").arg(name));
    TConfigModeScope mode(scope);
    const QByteArray section = name.toUtf8();
    const QString failure = QStringLiteral("データソース %1 を保存できません。").arg(name);
    if (!SQLWriteDSNToIni(section.constData(), driver.toUtf8().constData()))
        ThrowInstallerError(failure);
    for (const auto& [key, value] : attributes) {
        // Blank keys are skipped and the other keys are written trimmed; values are written as
        // given. The first failing write throws, and entries written before it stay in place.
        if (key.trimmed().isEmpty())
            continue;
        if (!SQLWritePrivateProfileString(section.constData(), key.trimmed().toUtf8().constData(),
                                          value.toUtf8().constData(), kOdbcIni))
            ThrowInstallerError(failure);
    }
}

void RemoveOdbcDataSource(TOdbcDsnScope scope, const QString& name)
{
    TConfigModeScope mode(scope);
    // The configuration mode is restored by the scope's destructor even when this throws.
    if (!SQLRemoveDSNFromIni(name.toUtf8().constData()))
        ThrowInstallerError(QStringLiteral("データソース %1 を削除できません。").arg(name));
}
