// An export is a copy: an INSERT script run into an empty copy of the table, or a CSV export
// imported back, gives the same rows, value for value, on every engine. One table of cases, one
// round trip per export and engine; the rows are compared as the server itself writes them
// (SQLite: storage class and quote(); PostgreSQL: type and text), so a rounded double, a lost
// fraction or a number turned into text shows as the case that lost it.
#include "ConnectedWindowTest.h"
#include "ExactValueCases.h"
#include "WaitUntil.h"

#include "Common/Cp932Codec.h"
#include "documents/CsvTableImport.h"
#include "documents/ExportExcelFile.h"
#include "documents/ExportRows.h"
#include "documents/ExportWriters.h"

#include <QFile>
#include <QProcess>

inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class ExportRoundTrip : public ConnectedWindowTest {
protected:
    void SetUp() override
    {
        ConnectedWindowTest::SetUp();
        if (IsSkipped())
            return;
        source = Table("rt_src");
        copy = Table("rt_copy");
        victim = Table("victim");
        connection->Execute(QStringLiteral("CREATE TABLE %1 (id INTEGER)").arg(victim));
    }

    // The source table with a row of the cases' values and a row of NULLs, and its empty copy;
    // for a CSV, without the cases a CSV cannot carry.
    void CreateTables(bool csv = false)
    {
        for (const TExactValueCase& c : kExactValueCases)
            if (Type(c) && !(GetParam() == AdoEngine::OdbcSqlite && c.OdbcSqliteGap) && !(csv && c.CsvGap))
                cases.push_back(&c);
        QStringList columns{"id INTEGER"};
        for (size_t i = 0; i < cases.size(); ++i)
            columns << QStringLiteral("c%1 %2").arg(i).arg(QString::fromUtf8(Type(*cases[i])));
        for (const QString& name : {source, copy})
            connection->Execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(name, columns.join(", ")));
        QStringList values{"1"};
        QStringList nulls{"2"};
        for (const TExactValueCase* c : cases) {
            values << QString::fromUtf8(Value(*c)).replace("victim", victim);
            nulls << "NULL";
        }
        connection->Execute(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(source, values.join(", ")));
        connection->Execute(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(source, nulls.join(", ")));
    }

    const char* Type(const TExactValueCase& c) const { return IsSqlite() ? c.SqliteType : c.PgType; }
    const char* Value(const TExactValueCase& c) const { return IsSqlite() ? c.SqliteValue : c.PgValue; }

    // Every case's values in id order as the server writes them, "label: first | second".
    QStringList Rows(const QString& table)
    {
        QStringList renderings;
        for (size_t i = 0; i < cases.size(); ++i) {
            const QString column = QStringLiteral("c%1").arg(i);
            renderings << (IsSqlite() ? QStringLiteral("typeof(%1) || ' ' || quote(%1)").arg(column)
                                      : QStringLiteral("pg_typeof(%1)::text || ' ' || coalesce(%1::text, 'NULL')").arg(column));
        }
        TAdoDataSet check;
        check.SetConnection(connection.get());
        check.SetCommandText(QStringLiteral("SELECT %1 FROM %2 ORDER BY id").arg(renderings.join(", "), table));
        check.Open();
        QStringList rows;
        for (size_t i = 0; i < cases.size(); ++i)
            rows << QString::fromUtf8(cases[i]->Label) + ":";
        for (check.First(); !check.Eof(); check.Next())
            for (size_t i = 0; i < cases.size(); ++i)
                rows[qsizetype(i)] += u' ' + check.Fields(int(i))->AsString();
        return rows;
    }

    // The source as a result pane holds it.
    TAdoRecordView& SourceResult() { return ResultView(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(source)); }

    bool VictimSurvives()
    {
        TAdoDataSet check;
        check.SetConnection(connection.get());
        check.SetCommandText("SELECT count(*) FROM " + victim);
        try {
            check.Open();
            return true;
        } catch (const EAdoError&) {
            return false;
        }
    }

    // Imports a CSV file the exports wrote (with its header line) into the table through the
    // connection.
    TCsvImportOutcome ImportCsv(TAdoConnection& into, const QString& table, const QString& path)
    {
        TCsvImportRequest request;
        request.Table = table;
        request.FileName = path;
        request.FirstLineAsSchema = true;
        return TCsvTableImport(into, dbms).Run(request, nullptr);
    }

    // The instants of a table (id, ts) in id order, as seconds since 1970 in UTC.
    QStringList Instants(const QString& table)
    {
        TAdoDataSet check;
        check.SetConnection(connection.get());
        check.SetCommandText(
            QStringLiteral("SELECT id || ' ' || coalesce(extract(epoch FROM ts)::text, 'NULL') FROM %1 ORDER BY id").arg(table));
        check.Open();
        QStringList rows;
        for (check.First(); !check.Eof(); check.Next())
            rows << check.Fields(0)->AsString();
        return rows;
    }

    // The source (id, ts) as a result pane of this session holds it, copied by an INSERT script
    // and by a CSV export, each run back in a session of UTC into an empty table: both copies
    // name the source's instants, and no value went without its offset. Returns the CSV.
    QString CopyInstantsBackInUtc()
    {
        const QString scriptCopy = Table("rt_utc_sql");
        const QString csvCopy = Table("rt_utc_csv");
        for (const QString& name : {scriptCopy, csvCopy}) {
            connection->Execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(name));
            connection->Execute(QStringLiteral("CREATE TABLE %1 (id INTEGER, ts TIMESTAMPTZ)").arg(name));
        }
        const QString script = dir + "/instants.sql";
        const QString csv = dir + "/instants.csv";
        {
            TRecordViewRows rows(ResultView(QStringLiteral("SELECT id, ts FROM %1 ORDER BY id").arg(source)));
            EXPECT_EQ(WriteInsertScriptFile(rows, script, scriptCopy, true, dbms, nullptr).InstantsWithoutOffset, 0);
        }
        {
            TRecordViewRows rows(ResultView(QStringLiteral("SELECT id, ts FROM %1 ORDER BY id").arg(source)));
            EXPECT_EQ(WriteCsvFile(rows, csv, true, TCsvQuoting(), nullptr).InstantsWithoutOffset, 0);
        }
        std::unique_ptr<TAdoConnection> utc = Connect();
        utc->Execute("SET TimeZone = 'UTC'");
        const QString scriptText = DecodeCp932(ReadAll(script));
        for (const QString& line : scriptText.split("\r\n", Qt::SkipEmptyParts))
            utc->Execute(line);
        const TCsvImportOutcome imported = ImportCsv(*utc, csvCopy, csv);
        const QString csvText = DecodeCp932(ReadAll(csv));
        EXPECT_EQ(imported.Skipped, QStringList()) << csvText.toStdString();
        EXPECT_EQ(Instants(scriptCopy), Instants(source)) << scriptText.toStdString();
        EXPECT_EQ(Instants(csvCopy), Instants(source)) << csvText.toStdString();
        return csvText;
    }

    std::vector<const TExactValueCase*> cases;
    QString source;
    QString copy;
    QString victim;
};
ADO_ALL_ENGINES(ExportRoundTrip);

} // namespace

TEST_P(ExportRoundTrip, AnInsertScriptRunsBackIntoTheSameRows)
{
    CreateTables();
    const QString path = dir + "/copy.sql";
    TRecordViewRows rows(SourceResult());
    WriteInsertScriptFile(rows, path, copy, true, dbms, nullptr);
    const QString script = DecodeCp932(ReadAll(path));
    RunScript(script);
    EXPECT_TRUE(VictimSurvives()) << script.toStdString();
    EXPECT_EQ(Rows(copy), Rows(source)) << script.toStdString();
}

TEST_P(ExportRoundTrip, ACsvExportImportsBackIntoTheSameRows)
{
    CreateTables(true);
    const QString path = dir + "/copy.csv";
    TRecordViewRows rows(SourceResult());
    WriteCsvFile(rows, path, true, TCsvQuoting(), nullptr);
    const TCsvImportOutcome outcome = ImportCsv(*connection, copy, path);
    EXPECT_EQ(outcome.Skipped, QStringList());
    EXPECT_EQ(outcome.Added, 2);
    EXPECT_TRUE(VictimSurvives());
    EXPECT_EQ(Rows(copy), Rows(source)) << DecodeCp932(ReadAll(path)).toStdString();
}

// Where the session's money has a decimal comma, money's own input reads '12.34' as 1.234,00 €
// and refuses '92233720368547758.07': an INSERT script and a CSV import give the amounts as
// numerics, which the server converts to money without regard to the locale.
TEST_P(ExportRoundTrip, MoneyComesBackTheSameInASessionWhoseMoneyHasADecimalComma)
{
    if (GetParam() != AdoEngine::OdbcPostgres)
        GTEST_SKIP() << "PostgreSQL's money";
    connection->Execute(TestEnv::PgMoneyWithDecimalComma());
    CreateTables(true);
    const QString csvCopy = Table("rt_copy_csv");
    connection->Execute(QStringLiteral("CREATE TABLE %1 (LIKE %2)").arg(csvCopy, source));
    const QString script = dir + "/copy.sql";
    const QString csv = dir + "/copy.csv";
    {
        TRecordViewRows rows(SourceResult());
        WriteInsertScriptFile(rows, script, copy, true, dbms, nullptr);
    }
    {
        TRecordViewRows rows(SourceResult());
        WriteCsvFile(rows, csv, true, TCsvQuoting(), nullptr);
    }
    EXPECT_NO_THROW(RunScript(DecodeCp932(ReadAll(script))));
    const TCsvImportOutcome outcome = ImportCsv(*connection, csvCopy, csv);
    EXPECT_EQ(outcome.Skipped, QStringList());
    EXPECT_EQ(Rows(copy), Rows(source)) << DecodeCp932(ReadAll(script)).toStdString();
    EXPECT_EQ(Rows(csvCopy), Rows(source)) << DecodeCp932(ReadAll(csv)).toStdString();
}

// PostgreSQL keeps instants, and shows them in the session's zone: a copy names the same
// instants when it is read back in a session of another zone. New York's clocks jump forward on
// 2024-03-10 and back on 2024-11-03; the instants either side of each change are copied, and
// the two inside the repeated hour (both 01:30 in New York), which the rows of a keyed table
// tell apart.
TEST_P(ExportRoundTrip, InstantsComeBackTheSameInASessionOfAnotherZone)
{
    if (GetParam() != AdoEngine::OdbcPostgres)
        GTEST_SKIP() << "PostgreSQL's instants";
    connection->Execute("SET TimeZone = 'America/New_York'");
    const QString csvCopy = Table("rt_copy_csv");
    connection->Execute(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, ts TIMESTAMPTZ)").arg(source));
    for (const QString& name : {copy, csvCopy})
        connection->Execute(QStringLiteral("CREATE TABLE %1 (id INTEGER, ts TIMESTAMPTZ)").arg(name));
    connection->Execute(QStringLiteral("INSERT INTO %1 VALUES (1, '2024-11-03 04:30Z'), (2, '2024-11-03 07:30Z'), "
                                       "(3, '2024-03-10 06:30Z'), (4, '2024-03-10 07:30:00.123456Z'), "
                                       "(5, '2024-07-01 12:00Z'), (6, NULL), "
                                       "(7, '2024-11-03 05:30Z'), (8, '2024-11-03 06:30:00.25Z')")
                            .arg(source));
    const QString script = dir + "/instants.sql";
    const QString csv = dir + "/instants.csv";
    {
        TRecordViewRows rows(ResultView(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(source)));
        WriteInsertScriptFile(rows, script, copy, true, dbms, nullptr);
    }
    {
        TRecordViewRows rows(ResultView(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(source)));
        WriteCsvFile(rows, csv, true, TCsvQuoting(), nullptr);
    }
    // Read back in sessions of their own, one in Tokyo, one in UTC.
    std::unique_ptr<TAdoConnection> tokyo = Connect();
    tokyo->Execute("SET TimeZone = 'Asia/Tokyo'");
    for (const QString& line : DecodeCp932(ReadAll(script)).split("\r\n", Qt::SkipEmptyParts))
        tokyo->Execute(line);
    std::unique_ptr<TAdoConnection> utc = Connect();
    utc->Execute("SET TimeZone = 'UTC'");
    EXPECT_EQ(ImportCsv(*utc, csvCopy, csv).Added, 8);

    EXPECT_EQ(Instants(copy), Instants(source)) << DecodeCp932(ReadAll(script)).toStdString();
    EXPECT_EQ(Instants(csvCopy), Instants(source)) << DecodeCp932(ReadAll(csv)).toStdString();
}

// Before standard time a zone's clock kept the local mean time of its city, an offset with
// seconds (Tokyo +09:18:59 in 1850, Amsterdam +01:19:32 in the summer of 1930, New York
// -04:56:02, Kolkata +05:53:28), and it keeps it back before the common era, where PostgreSQL
// writes "BC" after the offset. Copies made in sessions of each zone name the same instants
// when run back in UTC; an instant of today beside them keeps its offset of today.
TEST_P(ExportRoundTrip, InstantsOfLocalMeanTimeAndBeforeTheCommonEraComeBackTheSame)
{
    if (GetParam() != AdoEngine::OdbcPostgres)
        GTEST_SKIP() << "PostgreSQL's instants";
    connection->Execute(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, ts TIMESTAMPTZ)").arg(source));
    connection->Execute(QStringLiteral("INSERT INTO %1 VALUES (1, '0044-03-15 12:00:00+00 BC'), "
                                       "(2, '4713-01-01 00:00:00.123456Z BC'), (3, '0001-01-01 00:00Z'), "
                                       "(4, '1850-01-01 00:00Z'), (5, '1930-07-01 00:00Z'), (6, '2024-07-01 12:00Z'), "
                                       "(7, NULL)")
                            .arg(source));
    // Each session's zone and a value of its CSV, as PostgreSQL itself shows it there.
    const struct {
        const char* Zone;
        const char* Shown;
    } sessions[] = {
        {"Asia/Kolkata", "0044-03-15 17:53:28+05:53:28 BC"},
        {"America/New_York", "0001-12-31 19:03:58-04:56:02 BC"},
        {"Asia/Tokyo", "1850-01-01 09:18:59+09:18:59"},
        {"Europe/Amsterdam", "1930-07-01 01:19:32+01:19:32"},
    };
    for (const auto& session : sessions) {
        SCOPED_TRACE(session.Zone);
        connection->Execute(QStringLiteral("SET TimeZone = '%1'").arg(session.Zone));
        EXPECT_TRUE(CopyInstantsBackInUtc().contains(QString::fromLatin1(session.Shown)));
    }
}

// A session's zone given as a POSIX rule repeats the rule every year, back to year 1 and before
// the common era and on past 9999, as PostgreSQL applies it. A result of such instants opens
// (Qt's zone never answers about year 1 under such a rule), and copies of it name the same
// instants when run back in UTC.
TEST_P(ExportRoundTrip, InstantsOfASessionZoneGivenAsARuleOpenAndComeBackTheSame)
{
    if (GetParam() != AdoEngine::OdbcPostgres)
        GTEST_SKIP() << "PostgreSQL's instants";
    connection->Execute(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, ts TIMESTAMPTZ)").arg(source));
    connection->Execute(QStringLiteral("INSERT INTO %1 VALUES (1, '0001-06-01 00:00Z'), (2, '0001-01-15 00:00Z'), "
                                       "(3, '0044-06-01 00:00Z BC'), (4, '9999-12-31 12:00Z'), (5, '2024-07-01 12:00Z')")
                            .arg(source));
    connection->Execute("SET TIME ZONE 'EST5EDT,M3.2.0,M11.1.0'");
    TAdoDataSet opening;
    opening.SetConnection(connection.get());
    opening.SetCommandText(QStringLiteral("SELECT id, ts FROM %1 ORDER BY id").arg(source));
    opening.SetExecuteOptions(eoAsyncExecute | eoAsyncFetch);
    bool fetched = false;
    QObject::connect(&opening, &TAdoDataSet::FetchComplete, [&](TAdoEventStatus, const TAdoErrorInfo&) { fetched = true; });
    opening.Open();
    ASSERT_TRUE(WaitUntil([&] { return fetched; })) << "the result never opened";
    opening.First();
    EXPECT_EQ(ExactText(opening.Fields(1)->ExactValue()), "0001-05-31 20:00:00-04");
    opening.Close();
    const QString csv = CopyInstantsBackInUtc();
    for (const char* shown : {"0001-01-14 19:00:00-05", "0044-05-31 20:00:00-04 BC", "9999-12-31 07:00:00-05"})
        EXPECT_TRUE(csv.contains(QString::fromLatin1(shown))) << shown;
}

// Where no row of a keyed table stands behind a value of the repeated hour (a table without a
// primary key, an instant that is itself the key, rows read forward straight from a dataset),
// nothing can tell which instant it is: it is written as the wall clock it is, counted, and the
// export says so instead of reporting completion.
TEST_P(ExportRoundTrip, InstantsOfTheRepeatedHourWithoutAKeyedRowAreCountedAndReported)
{
    if (GetParam() != AdoEngine::OdbcPostgres)
        GTEST_SKIP() << "PostgreSQL's instants";
    connection->Execute("SET TimeZone = 'America/New_York'");
    const QString keyedByInstant = Table("rt_by_instant");
    const QString keyed = Table("rt_keyed");
    connection->Execute(QStringLiteral("CREATE TABLE %1 (id INTEGER, ts TIMESTAMPTZ)").arg(source));
    connection->Execute(QStringLiteral("CREATE TABLE %1 (ts TIMESTAMPTZ PRIMARY KEY, id INTEGER)").arg(keyedByInstant));
    connection->Execute(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, ts TIMESTAMPTZ)").arg(keyed));
    for (const QString& name : {source, keyedByInstant, keyed})
        connection->Execute(QStringLiteral("INSERT INTO %1 (id, ts) VALUES (1, '2024-11-03 05:30Z'), "
                                           "(2, '2024-11-03 06:30Z'), (3, '2024-07-01 12:00Z')")
                                .arg(name));
    const QString csv = dir + "/copy.csv";
    for (const QString& table : {source, keyedByInstant}) {
        SCOPED_TRACE(table.toStdString());
        TRecordViewRows rows(ResultView(QStringLiteral("SELECT id, ts FROM %1 ORDER BY id").arg(table)));
        EXPECT_EQ(WriteCsvFile(rows, csv, false, TCsvQuoting(), nullptr).InstantsWithoutOffset, 2);
        EXPECT_EQ(ReadAll(csv), "\"1\",\"2024-11-03 01:30:00\"\r\n\"2\",\"2024-11-03 01:30:00\"\r\n"
                                "\"3\",\"2024-07-01 08:00:00-04\"\r\n");
    }
    // A keyed table whose row 2 is gone since it was read: row 1 is told apart, row 2 not.
    {
        TRecordViewRows rows(ResultView(QStringLiteral("SELECT id, ts FROM %1 ORDER BY id").arg(keyed)));
        connection->Execute(QStringLiteral("DELETE FROM %1 WHERE id = 2").arg(keyed));
        EXPECT_EQ(WriteCsvFile(rows, csv, false, TCsvQuoting(), nullptr).InstantsWithoutOffset, 1);
        EXPECT_EQ(ReadAll(csv), "\"1\",\"2024-11-03 01:30:00-04\"\r\n\"2\",\"2024-11-03 01:30:00\"\r\n"
                                "\"3\",\"2024-07-01 08:00:00-04\"\r\n");
        connection->Execute(QStringLiteral("INSERT INTO %1 VALUES (2, '2024-11-03 06:30Z')").arg(keyed));
    }
    // Rows read forward straight from a dataset, though their table has a key.
    TAdoDataSet dataSet;
    dataSet.SetConnection(connection.get());
    dataSet.SetCommandText(QStringLiteral("SELECT id, ts FROM %1 ORDER BY id").arg(keyed));
    dataSet.Open();
    TDataSetRows scriptRows(dataSet, -1);
    const QString sql = dir + "/copy.sql";
    const TExportOutcome outcome = WriteInsertScriptFile(scriptRows, sql, "t", false, dbms, nullptr);
    EXPECT_EQ(outcome.InstantsWithoutOffset, 2);
    EXPECT_TRUE(DecodeCp932(ReadAll(sql)).startsWith("INSERT INTO t VALUES (1,'2024-11-03 01:30:00');\r\n"));

    ReportExportOutcome(outcome);
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(prompter.Messages()[0].text,
              "夏時間の終わりで2度ある時刻など、どの時点かを特定できない時刻が2個あり、UTCからの時差を付けずに"
              "セッションのタイム ゾーンの時刻のまま出力しました。別のタイム ゾーンで読み込むと、元とは異なる時点に"
              "なることがあります。");
}

// A row that another session changed since it was read holds an instant its wall clock no
// longer shows: 01:30 read, 12:00 UTC now, an offset of -10:30 that New York never has. That
// value is written as the wall clock it is, counted and reported, as where no row stands behind
// it; its near twin, unchanged, keeps its offset.
TEST_P(ExportRoundTrip, AnInstantOfTheRepeatedHourWhoseRowChangedSinceItWasReadIsCountedAndReported)
{
    if (GetParam() != AdoEngine::OdbcPostgres)
        GTEST_SKIP() << "PostgreSQL's instants";
    connection->Execute("SET TimeZone = 'America/New_York'");
    connection->Execute(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, ts TIMESTAMPTZ)").arg(source));
    connection->Execute(QStringLiteral("INSERT INTO %1 VALUES (1, '2024-11-03 05:30Z'), (2, '2024-11-03 06:30Z'), "
                                       "(3, '2024-07-01 12:00Z')")
                            .arg(source));
    TRecordViewRows rows(SourceResult());
    std::unique_ptr<TAdoConnection> other = Connect();
    other->Execute(QStringLiteral("UPDATE %1 SET ts = '2024-11-03 12:00Z' WHERE id = 2").arg(source));

    const QString csv = dir + "/copy.csv";
    const TExportOutcome outcome = WriteCsvFile(rows, csv, false, TCsvQuoting(), nullptr);
    EXPECT_EQ(outcome.InstantsWithoutOffset, 1);
    EXPECT_EQ(QString::fromLatin1(ReadAll(csv)), "\"1\",\"2024-11-03 01:30:00-04\"\r\n\"2\",\"2024-11-03 01:30:00\"\r\n"
                                                "\"3\",\"2024-07-01 08:00:00-04\"\r\n");
    ReportExportOutcome(outcome);
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages()[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(prompter.Messages()[0].text.startsWith(
        "夏時間の終わりで2度ある時刻など、どの時点かを特定できない時刻が1個あり、"))
        << prompter.Messages()[0].text.toStdString();
}

// A value the driver cannot give is no value to copy: every export leaves it NULL, counts it,
// and says so instead of reporting completion.
TEST_P(ExportRoundTrip, ValuesTheDriverCannotGiveAreCountedAndNoCompletionIsReported)
{
    if (GetParam() != AdoEngine::OdbcPostgres)
        GTEST_SKIP() << "psqlODBC's dates";
    // psqlODBC cannot convert PostgreSQL's infinite date or a year past 9999: it writes
    // "0000-00-00" as their text, and gives the current date as a DATE structure, without a word.
    connection->Execute(QStringLiteral("CREATE TABLE %1 (id INTEGER, d DATE, t TIMESTAMP)").arg(source));
    connection->Execute(QStringLiteral("INSERT INTO %1 VALUES (1, 'infinity', '12345-06-07 08:00'), "
                                       "(2, '2024-01-15', '2024-01-15 10:20:30.5')")
                            .arg(source));
    const QString csv = dir + "/copy.csv";
    const QString sql = dir + "/copy.sql";
    // The rows of a result pane, then of a table read forward by its export.
    TRecordViewRows viewRows(SourceResult());
    const TExportOutcome fromView = WriteCsvFile(viewRows, csv, false, TCsvQuoting(), nullptr);
    EXPECT_EQ(fromView.UnreadableValues, 2);
    EXPECT_EQ(ReadAll(csv), "\"1\",,\r\n\"2\",\"2024-01-15\",\"2024-01-15 10:20:30.500\"\r\n");
    TAdoDataSet table;
    table.SetConnection(connection.get());
    table.SetCommandText(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(source));
    table.Open();
    TDataSetRows tableRows(table, -1);
    const TExportOutcome script = WriteInsertScriptFile(tableRows, sql, "t", false, dbms, nullptr);
    EXPECT_EQ(script.UnreadableValues, 2);
    EXPECT_TRUE(DecodeCp932(ReadAll(sql)).startsWith("INSERT INTO t VALUES (1,NULL,NULL);\r\n"));
    TRecordViewRows workbookRows(SourceResult());
    EXPECT_EQ(WriteExcelFile(workbookRows, dir + "/copy.xlsx", "copy").UnreadableValues, 2);

    ReportExportOutcome(fromView);
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(prompter.Messages()[0].text,
              "ドライバーから読み取れなかった値が2個あり、NULL（空欄）で出力しました。出力したファイルは元のデータと一致しません。");
}

TEST_P(ExportRoundTrip, AWorkbookHoldsEveryDoubleToItsLastDigit)
{
    CreateTables();
    const QString path = dir + "/copy.xlsx";
    TRecordViewRows rows(SourceResult());
    WriteExcelFile(rows, path, "copy");
    // The first data row's cells as openpyxl reads them.
    static const char* script = R"PY(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for c in list(ws.iter_rows(min_row=2, max_row=2))[0][1:]:
    v = c.value
    print(("num:%r" % v) if isinstance(v, (int, float)) and not isinstance(v, bool) else "str:%s" % v)
)PY";
    QProcess python;
    python.start("/usr/bin/python3", {"-c", script, path});
    ASSERT_TRUE(python.waitForFinished(kHangGuardMs));
    const QStringList cells = QString::fromUtf8(python.readAllStandardOutput()).split('\n');
    ASSERT_GE(cells.size(), qsizetype(cases.size())) << python.readAllStandardError().toStdString();
    for (size_t i = 0; i < cases.size(); ++i) {
        if (cases[i]->XlsxCell)
            EXPECT_EQ(cells[qsizetype(i)].toStdString(), cases[i]->XlsxCell) << cases[i]->Label;
    }
}
