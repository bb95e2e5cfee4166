#pragma once
#include "platform/ado/AdoField.h"
#include "platform/ado/AdoTypes.h"
#include "platform/sqlparser/SqlTransactionStatement.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

// What the layer needs of an engine (ODBC through the driver manager, or SQLite itself). One
// connection's calls are serialised by the layer; only Cancel may come from another thread.
// Every failure is raised as EAdoError.

class TAdoRowStore;
class TAdoConnectionString;

// A date-time parameter as both engines take it: ISO text, with the milliseconds whenever there
// are any, so that a value read back and compared with "=" (a key) still matches its row.
// Written by hand into text (at least 24 bytes): the format parser of QDateTime::toString, and
// even snprintf, cost more than the row the value is bound into when a million rows are
// imported. The length written, or 0 for a year outside 0..9999 (or an invalid date), which the
// caller writes through QDateTime::toString.
inline int AdoDateTimeParameterChars(const QDateTime& value, char* text)
{
    const QDate date = value.date();
    if (!date.isValid())
        return 0;
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    if (year < 0 || year > 9999)
        return 0;
    const QTime time = value.time();
    const auto put = [&](int at, int number, int digits) {
        for (int i = digits - 1; i >= 0; --i) {
            text[at + i] = char('0' + number % 10);
            number /= 10;
        }
    };
    put(0, year, 4);
    text[4] = '-';
    put(5, month, 2);
    text[7] = '-';
    put(8, day, 2);
    text[10] = ' ';
    put(11, time.hour(), 2);
    text[13] = ':';
    put(14, time.minute(), 2);
    text[16] = ':';
    put(17, time.second(), 2);
    if (time.msec() == 0)
        return 19;
    text[19] = '.';
    put(20, time.msec(), 3);
    return 23;
}

inline QString AdoDateTimeParameterText(const QDateTime& value)
{
    char text[24];
    if (const int length = AdoDateTimeParameterChars(value, text))
        return QString::fromLatin1(text, length);
    return value.toString(value.time().msec() != 0 ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                   : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A parameter that travels as text: dates, times and date-times in the ISO forms both engines
// read (a date stays a date: no time is added), everything else as its own text.
inline QString AdoParameterText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return AdoDateTimeParameterText(value.toDateTime());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: {
        const QTime time = value.toTime();
        return time.toString(time.msec() != 0 ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    }
    default:
        return value.toString();
    }
}

// An ODBC catalog function (SQLTables, SQLColumns ...) and its arguments in the function's order;
// a null QString is passed as NULL. TypeInfo takes no text, only DataType.
enum class TAdoCatalogFunction { Tables, Columns, Procedures, ProcedureColumns, ForeignKeys, PrimaryKeys, TypeInfo };
struct TAdoCatalogCall {
    TAdoCatalogFunction Function = TAdoCatalogFunction::Tables;
    QList<QString> Arguments;
    int DataType = 0; // TypeInfo: SQL_ALL_TYPES
};

class TAdoDriverStatement {
public:
    virtual ~TAdoDriverStatement() = default;
    // Runs the text, binding the values to "?" markers when given. True when a rowset came back.
    virtual bool Execute(const QString& sql, const QVariantList& parameters) = 0;
    // Prepares and describes without running (for field definitions).
    virtual void Prepare(const QString& sql) = 0;
    // Prepares one statement to be run again and again with ExecutePrepared, each time with the
    // values of its "?" markers. The base versions run the text anew each time.
    virtual void PrepareToRun(const QString& sql) { m_textToRun = sql; }
    // True when a rowset came back.
    virtual bool ExecutePrepared(const QVariantList& parameters) { return Execute(m_textToRun, parameters); }
    // Runs a catalog function; Columns and Fetch then read its result. Only the ODBC engine has
    // them (see TAdoDriverConnection::HasCatalogFunctions).
    virtual void ExecuteCatalog(const TAdoCatalogCall& call);
    // Rows changed by the last statement that returned no rowset.
    virtual qint64 RowsAffected() = 0;
    // Columns of the rowset (after Execute returned true, or after Prepare).
    virtual std::vector<TAdoFieldDef> Columns() = 0;
    // Appends up to maxRows rows to the store (not published); returns how many. Fewer than
    // asked means the rowset has ended.
    virtual int Fetch(TAdoRowStore& store, int maxRows) = 0;
    // Stops what runs on the statement; any thread, returns at once. A cancel that comes before
    // the engine has started the statement stops it too, until ForgetCancel.
    virtual void Cancel() = 0;
    // A new run begins on the statement: a cancel of an earlier run no longer stops it.
    virtual void ForgetCancel() {}
    // Releases the cursor and the statement's resources.
    virtual void Close() = 0;

private:
    QString m_textToRun;
};

// A statement a command keeps prepared between runs (ADO's Prepared), and its text. The session
// releases it before the connection closes.
struct TAdoPreparedStatement {
    std::unique_ptr<TAdoDriverStatement> Statement;
    QString Sql;
};

class TAdoDriverConnection {
public:
    virtual ~TAdoDriverConnection() = default;
    virtual void Close() = 0;
    virtual std::unique_ptr<TAdoDriverStatement> CreateStatement() = 0;
    // Properties the driver knows (by ADO name, letter case ignored); empty when unknown.
    virtual QString Property(const QString& name) = 0;
    virtual QString DefaultDatabase() = 0;
    virtual void BeginTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // A statement the user typed to begin, commit or roll back the transaction, carried out so
    // that the driver knows the state it leaves and the engine keeps the options typed with it
    // (BEGIN IMMEDIATE, START TRANSACTION READ ONLY). Raises EAdoError when the engine refuses
    // it; a refused begin leaves no transaction open.
    virtual void RunTransactionStatement(const TSqlTransactionStatement& statement) = 0;
    // A SAVEPOINT outside a transaction begins one, which its RELEASE commits (SQLite); else a
    // savepoint needs a transaction around it.
    virtual bool SavepointBeginsTransaction() const { return false; }
    // The step ends the results of the connection that are still being read: their rows not
    // fetched yet are lost (the fetch then ends early, with or without an error).
    virtual bool EndsResultsBeingRead(TAdoTransactionStep) const { return false; }
    // The error source name.
    virtual QString SourceName() const = 0;
    // Schema rowsets come from ODBC's catalog functions (else from the engine's own catalog).
    virtual bool HasCatalogFunctions() const { return false; }
};

struct TAdoConnectRequest {
    QString ConnectionString; // the resolved ADO string (no FILE NAME)
    int TimeoutSeconds = 15;
    bool LoginPrompt = false;
};

// Engines. Each raises EAdoError on failure.
std::unique_ptr<TAdoDriverConnection> OpenSqliteConnection(const TAdoConnectRequest& request);
std::unique_ptr<TAdoDriverConnection> OpenOdbcConnection(const TAdoConnectRequest& request);
