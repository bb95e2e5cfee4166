/*
 * Defines the fixed SQL texts and small helpers the data module shares: the connection string of a
 * SQLite database file, a password-masked form of a connection string for display, and a 32-bit
 * millisecond tick counter.
 */
#include "core/MainDataSupport.h"

#include "Common/VgError.h"
#include "platform/ado/AdoConnectionString.h"

#include <QElapsedTimer>
#include <QRegularExpression>

// PROJECT_FILE rows are keyed by FileNo, and FilePath may be null.
const QString kCreateFileTableSQL = QStringLiteral(
    "CREATE TABLE PROJECT_FILE(\r\n"
    "\tFileNo INTEGER NOT NULL,\r\n"
    "\tFilePath TEXT,\r\n"
    "\tPRIMARY KEY (FileNo)\r\n"
    ")");

// Ties in ExecuteTime keep the later entries, so the rows kept never depend on the engine's
// whim.
const QString kDelHistorySQL = QStringLiteral(
    "DELETE FROM HTEXP_HSTRY\r\n"
    "WHERE HistoryID NOT IN (\r\n"
    "  SELECT HistoryID \r\n"
    "  FROM HTEXP_HSTRY\r\n"
    "  ORDER BY ExecuteTime DESC, HistoryID DESC\r\n"
    "  LIMIT %d\r\n"
    ")");

// The string carries three keys: Provider, Data Source (the path) and Persist Security Info set to
// True.
QString SqliteFileConnectionString(const QString& path)
{
    TAdoConnectionString text;
    text.SetValue(QStringLiteral("Provider"), QStringLiteral("SQLite"));
    text.SetValue(QStringLiteral("Data Source"), path);
    text.SetValue(QStringLiteral("Persist Security Info"), QStringLiteral("True"));
    return text.ToString();
}

QString MaskedConnectionString(const QString& connectionString)
{
    try {
        return TAdoConnectionString(connectionString).MaskedForm();
    } catch (const EVgError&) {
        static const QRegularExpression passwordToEnd(QStringLiteral("((?:password|pwd)\\s*=).*$"),
                                                      QRegularExpression::CaseInsensitiveOption);
        QString masked = connectionString;
        return masked.replace(passwordToEnd, QStringLiteral("\\1********"));
    }
}

quint32 TickCount()
{
    // The lambda runs once, on the first call, so the counter reads about 0 then and counts from
    // that moment.
    static const QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    // The cast keeps the low 32 bits of the elapsed milliseconds, so the value wraps to 0 about
    // every 49.7 days.
    return quint32(clock.elapsed());
}
