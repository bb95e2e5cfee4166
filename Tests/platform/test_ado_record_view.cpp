// Browsing, filtering and editing a result through the record view, on every engine.
#include "AdoHandOffHold.h"
#include "AdoRecordViewFixture.h"
#include "platform/ado/AdoSession.h"
#include "platform/ado/AdoUpdateTarget.h"

#include <QDateTime>
#include <QTimer>
#include <ctime>
#include <functional>

namespace {

class AdoRecordViewTest : public AdoRecordViewFixture {
protected:
    void SetUp() override
    {
        AdoRecordViewFixture::SetUp();
        if (IsSkipped())
            return;
        m_table = Table("rv_items");
        m_other = Table("rv_other");
        const QString boolType = IsSqlite() ? "BOOLEAN" : "BOOLEAN";
        const QString dateType = IsSqlite() ? "DATETIME" : "TIMESTAMP";
        m_connection->Execute(QString("CREATE TABLE %1 (id INTEGER PRIMARY KEY, name VARCHAR(40), price NUMERIC(10,2), "
                                      "born %2, flag %3)")
                                  .arg(m_table, dateType, boolType));
        m_connection->Execute(QString("CREATE TABLE %1 (id INTEGER PRIMARY KEY, note VARCHAR(20))").arg(m_other));
        m_connection->Execute(QString("INSERT INTO %1 VALUES (1, 'apple', 1.50, '2024-01-02 10:00:00', %2)")
                                  .arg(m_table, IsSqlite() ? "1" : "TRUE"));
        m_connection->Execute(QString("INSERT INTO %1 VALUES (2, 'O''Brien', 20, NULL, NULL)").arg(m_table));
        m_connection->Execute(QString("INSERT INTO %1 VALUES (3, 'cherry', 3, '2023-05-06 00:00:00', %2)")
                                  .arg(m_table, IsSqlite() ? "0" : "FALSE"));
        m_connection->Execute(QString("INSERT INTO %1 VALUES (1, 'one')").arg(m_other));
    }

    // A new table of the ids 1 to 2000, open through a server cursor (rows read on demand).
    void OpenManyRowsOnTheServer(const QString& table)
    {
        m_connection->Execute(QString("CREATE TABLE %1 (id INTEGER PRIMARY KEY)").arg(table));
        m_connection->Execute(IsSqlite()
                                  ? QString("INSERT INTO %1 WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                            "FROM c WHERE x < 2000) SELECT x FROM c").arg(table)
                                  : QString("INSERT INTO %1 SELECT generate_series(1, 2000)").arg(table));
        Open(QString("SELECT id FROM %1 ORDER BY id").arg(table), TAdoCursorLocation::Server);
    }

    // A new keyed table of time stamps and notes holding one row, open in the view.
    void OpenStamps(const QString& table, const QString& postgresType, const QString& stamp, const QString& note)
    {
        m_connection->Execute(QString("CREATE TABLE %1 (ts %2 PRIMARY KEY, note VARCHAR(20))")
                                  .arg(table, IsSqlite() ? "DATETIME" : postgresType));
        m_connection->Execute(QString("INSERT INTO %1 VALUES ('%2', '%3')").arg(table, stamp, note));
        Open(QString("SELECT ts, note FROM %1").arg(table));
    }

    // The rows of a table of OpenStamps as "stamp note" in time order, read afresh.
    QStringList StoredStamps(const QString& table, const QString& stampFormat)
    {
        return StoredRows(QString("SELECT ts, note FROM %1 ORDER BY ts").arg(table), [&](TAdoDataSet& row) {
            return row.Fields(0)->AsDateTime().toString(stampFormat) + " " + row.Fields(1)->AsString();
        });
    }

    // The table's rows as "id:name" in id order, read afresh.
    QStringList Stored()
    {
        return StoredRows(QString("SELECT id, name FROM %1 ORDER BY id").arg(m_table), [](TAdoDataSet& row) {
            return row.Fields(0)->AsString() + ":" + row.Fields(1)->AsString();
        });
    }

    // Every row of sql, read afresh through a dataset of its own, as text.
    template <typename RowText>
    QStringList StoredRows(const QString& sql, RowText rowText)
    {
        TAdoDataSet check;
        check.SetConnection(m_connection.get());
        check.SetCommandText(sql);
        check.Open();
        QStringList rows;
        for (check.First(); !check.Eof(); check.Next())
            rows << rowText(check);
        return rows;
    }

    QString m_table, m_other;
};

} // namespace

TEST_P(AdoRecordViewTest, EditsInsertsAndDeletesAKeyedTable)
{
    Open(QString("SELECT * FROM %1 ORDER BY id").arg(m_table));
    ASSERT_EQ(m_view->RowCount(), 3);
    ASSERT_TRUE(m_view->CanModify());

    m_view->SetCurrentRow(1);
    m_view->SetFieldValue(1, QStringLiteral("O'Neil 𠮷"));
    m_view->SetFieldValue(2, QStringLiteral("21.25"));
    EXPECT_EQ(m_view->State(), TAdoDataSetState::Edit);
    m_view->SetCurrentRow(2); // moving away posts
    EXPECT_EQ(m_view->State(), TAdoDataSetState::Browse);
    EXPECT_EQ(m_view->Text(1, 1), QStringLiteral("O'Neil 𠮷"));
    EXPECT_EQ(Stored(), QStringList({"1:apple", QStringLiteral("2:O'Neil 𠮷"), "3:cherry"}));

    m_view->Insert();
    EXPECT_EQ(m_view->RowCount(), 4);
    EXPECT_EQ(m_view->CurrentRow(), 2);
    m_view->SetFieldValue(0, QStringLiteral("10"));
    m_view->SetFieldValue(1, QStringLiteral("date"));
    m_view->SetFieldValue(3, QStringLiteral("2025/03/04 05:06:07"));
    m_view->SetFieldValue(4, QStringLiteral("True"));
    m_view->Post();
    EXPECT_EQ(m_view->Text(2, 0), "10");
    EXPECT_EQ(Stored(), QStringList({"1:apple", QStringLiteral("2:O'Neil 𠮷"), "3:cherry", "10:date"}));

    // The new row can be changed and deleted like the others.
    m_view->SetFieldValue(1, QStringLiteral("dates"));
    m_view->Post();
    m_view->SetCurrentRow(0);
    m_view->Delete();
    EXPECT_EQ(m_view->RowCount(), 3);
    EXPECT_EQ(m_view->Text(0, 1), QStringLiteral("O'Neil 𠮷"));
    EXPECT_EQ(Stored(), QStringList({QStringLiteral("2:O'Neil 𠮷"), "3:cherry", "10:dates"}));

    // Set NULL, then cancel: nothing is written.
    m_view->SetFieldValue(1, QVariant());
    EXPECT_TRUE(m_view->IsNull(0, 1));
    m_view->Cancel();
    EXPECT_FALSE(m_view->IsNull(0, 1));
}

TEST_P(AdoRecordViewTest, DeletingARowBeingInsertedOnlyDropsTheInsert)
{
    Open(QString("SELECT * FROM %1 ORDER BY id").arg(m_table));
    m_view->SetCurrentRow(1);
    m_view->Insert();
    m_view->SetFieldValue(0, QStringLiteral("10"));
    m_view->Delete();
    EXPECT_EQ(m_view->State(), TAdoDataSetState::Browse);
    EXPECT_EQ(m_view->RowCount(), 3);
    EXPECT_EQ(Stored(), QStringList({"1:apple", "2:O'Brien", "3:cherry"}));

    // A row being edited is still deleted as it was stored.
    m_view->SetCurrentRow(1);
    m_view->SetFieldValue(1, QStringLiteral("changed"));
    m_view->Delete();
    EXPECT_EQ(m_view->RowCount(), 2);
    EXPECT_EQ(Stored(), QStringList({"1:apple", "3:cherry"}));
}

TEST_P(AdoRecordViewTest, TimestampsKeepTheirMillisecondsAsKeysAndAsTypedValues)
{
    const QString table = Table("rv_stamps");
    OpenStamps(table, "TIMESTAMP(3)", "2024-01-02 10:00:00.678", "old");
    ASSERT_TRUE(m_view->CanModify());
    EXPECT_EQ(m_view->Value(0, 0).toDateTime().time().msec(), 678);
    m_view->SetFieldValue(1, QStringLiteral("new"));
    m_view->Post();

    m_view->Insert();
    m_view->SetFieldValue(0, QStringLiteral("2025/03/04 05:06:07.123"));
    m_view->SetFieldValue(1, QStringLiteral("typed"));
    m_view->Post();

    EXPECT_EQ(StoredStamps(table, "yyyy-MM-dd HH:mm:ss.zzz"),
              QStringList({"2024-01-02 10:00:00.678 new", "2025-03-04 05:06:07.123 typed"}));
}

TEST_P(AdoRecordViewTest, TextColumnsEditAsStringsAndDatesKeepTheirColumnsForm)
{
    const QString table = Table("rv_kinds");
    m_connection->Execute(QString("CREATE TABLE %1 (id INTEGER PRIMARY KEY, note TEXT, title VARCHAR, d DATE)").arg(table));
    m_connection->Execute(QString("INSERT INTO %1 VALUES (1, 'first', 'a', '2024-01-05'), (2, 'second', 'b', '2024-01-06')")
                              .arg(table));
    Open(QString("SELECT id, note, title, d FROM %1 ORDER BY id").arg(table));
    ASSERT_TRUE(m_view->CanModify());
    for (int column : {1, 2})
        EXPECT_EQ(AdoFieldClassOf(m_view->FieldDef(column).DataType), TAdoFieldClass::Text) << column;
    EXPECT_EQ(m_view->FieldDef(1).Size, 0); // no limit (the SQLite ODBC driver gives VARCHAR 255)

    m_view->SetCurrentRow(0);
    m_view->SetFieldValue(1, QStringLiteral("edited"));
    m_view->SetFieldValue(2, QStringLiteral("title"));
    m_view->Post();
    m_view->SetFieldValue(3, QStringLiteral("2024/02/03"));
    m_view->Post();
    m_view->Insert();
    m_view->SetFieldValue(0, QStringLiteral("3"));
    m_view->SetFieldValue(3, QStringLiteral("2024/03/04"));
    m_view->Post();

    // Stored as the dates the column held: "=" on the date text still finds them.
    auto row = [](TAdoDataSet& r) { return r.Fields(0)->AsString() + " " + r.Fields(1)->AsString(); };
    EXPECT_EQ(StoredRows(QString("SELECT id, d || '' FROM %1 ORDER BY id").arg(table), row),
              QStringList({"1 2024-02-03", "2 2024-01-06", "3 2024-03-04"}));
    EXPECT_EQ(StoredRows(QString("SELECT id, note || title FROM %1 WHERE d = '2024-02-03'").arg(table), row),
              QStringList({"1 editedtitle"}));
    // Edited and inserted rows show their dates like the rows read from the table.
    const bool asStored = IsSqlite();
    QStringList shown;
    for (qint64 r = 0; r < m_view->RowCount(); ++r)
        shown << m_view->Text(r, 0) + " " + m_view->Text(r, 3);
    shown.sort();
    EXPECT_EQ(shown, asStored ? QStringList({"1 2024-02-03", "2 2024-01-06", "3 2024-03-04"})
                              : QStringList({"1 2024/02/03", "2 2024/01/06", "3 2024/03/04"}));
}

TEST_P(AdoRecordViewTest, ASchemaQualifiedSelectIsEditable)
{
    Open(QString("SELECT id, name FROM %1.%2 ORDER BY id").arg(IsSqlite() ? "main" : TestEnv::PgSchema(), m_table));
    ASSERT_TRUE(m_view->CanModify());
    m_view->SetCurrentRow(0);
    m_view->SetFieldValue(1, QStringLiteral("apricot"));
    m_view->Post();
    EXPECT_EQ(Stored(), QStringList({"1:apricot", "2:O'Brien", "3:cherry"}));
}

TEST_P(AdoRecordViewTest, TimestampsInASummerTimeGapStayAsStored)
{
    // 2024-03-10 02:30 does not exist on New York's clocks; the database's value has no zone.
    struct TZone {
        QByteArray Old = qgetenv("TZ");
        bool HadOne = qEnvironmentVariableIsSet("TZ");
        TZone()
        {
            qputenv("TZ", "America/New_York");
            tzset();
        }
        ~TZone()
        {
            if (HadOne)
                qputenv("TZ", Old);
            else
                qunsetenv("TZ");
            tzset();
        }
    } zone;
    const QString table = Table("rv_gap");
    OpenStamps(table, "TIMESTAMP", "2024-03-10 02:30:00", "gap");
    ASSERT_EQ(m_view->RowCount(), 1);
    const QDateTime stored = m_dataSet->Fields(0)->AsDateTime();
    EXPECT_TRUE(stored.isValid());
    EXPECT_EQ(stored.time(), QTime(2, 30));
    EXPECT_TRUE(m_view->Text(0, 0).endsWith("02:30:00")) << m_view->Text(0, 0).toStdString();
    m_view->SetFilter("ts = '2024/03/10 02:30:00'", true);
    EXPECT_EQ(m_view->RowCount(), 1);
    m_view->SetFilter(QString(), false);

    m_view->SetCurrentRow(0);
    m_view->SetFieldValue(1, QStringLiteral("kept"));
    m_view->Post();
    m_view->SetFieldValue(0, QStringLiteral("2024/03/10 02:45:00"));
    m_view->Post();
    EXPECT_EQ(StoredStamps(table, "yyyy-MM-dd HH:mm:ss"), QStringList({"2024-03-10 02:45:00 kept"}));
}

TEST_P(AdoRecordViewTest, AFailedPostRaisesAndKeepsTheEdit)
{
    Open(QString("SELECT id, name FROM %1 ORDER BY id").arg(m_table));
    ASSERT_TRUE(m_view->CanModify());
    m_view->SetCurrentRow(1);
    m_view->SetFieldValue(0, QStringLiteral("1")); // the key of another row
    EXPECT_THROW(m_view->Post(), EVgError);
    EXPECT_EQ(m_view->State(), TAdoDataSetState::Edit);
    EXPECT_THROW(m_view->SetCurrentRow(0), EVgError);
    EXPECT_EQ(m_view->CurrentRow(), 1);
    m_view->SetFieldValue(0, QStringLiteral("not a number"));
    EXPECT_THROW(m_view->Post(), EVgError);
    m_view->Cancel();
    EXPECT_EQ(Stored(), QStringList({"1:apple", "2:O'Brien", "3:cherry"}));
}

TEST_P(AdoRecordViewTest, ResultsThatDoNotMapOntoOneKeyedTableAreReadOnly)
{
    const QStringList readOnly = {
        QString("SELECT a.id, b.note FROM %1 a JOIN %2 b ON a.id = b.id").arg(m_table, m_other),
        QString("SELECT a.id, b.note FROM %1 a, %2 b").arg(m_table, m_other),
        QString("SELECT name FROM %1").arg(m_table),                  // no key in the result
        QString("SELECT id, price * 2 FROM %1").arg(m_table),         // a computed column
        QString("SELECT DISTINCT id, name FROM %1").arg(m_table),
        QString("SELECT id, count(*) FROM %1 GROUP BY id").arg(m_table),
        QString("SELECT id, name FROM %1 UNION SELECT id, note FROM %2").arg(m_table, m_other),
        QString("SELECT a.id, b.note FROM %1 a JOIN %2 b ON a.id = b.id ORDER BY a.id, b.note").arg(m_table, m_other),
    };
    for (const QString& sql : readOnly) {
        Open(sql);
        EXPECT_FALSE(m_view->CanModify()) << sql.toStdString();
        m_view->SetCurrentRow(0);
        EXPECT_THROW(m_view->SetFieldValue(0, QStringLiteral("9")), EVgError);
        EXPECT_THROW(m_view->Delete(), EVgError);
        EXPECT_THROW(m_view->Insert(), EVgError);
    }
    Open(QString("SELECT id, name AS label FROM %1 t WHERE t.id > 0 ORDER BY t.id").arg(m_table));
    EXPECT_TRUE(m_view->CanModify());
    m_view->SetReadOnly(true);
    EXPECT_FALSE(m_view->CanModify());
    EXPECT_THROW(m_view->SetFieldValue(1, QStringLiteral("x")), EVgError);
    EXPECT_EQ(Stored(), QStringList({"1:apple", "2:O'Brien", "3:cherry"}));
}

TEST_P(AdoRecordViewTest, AResultOfOneKeyedTableIsEditableWhateverItsOrderBy)
{
    // Each order puts id 2 first; the other rows must come through the post untouched.
    for (const char* order : {"price DESC, id", "abs(price) DESC, id ASC", "CASE WHEN id = 2 THEN 0 ELSE 1 END, price DESC"}) {
        Open(QString("SELECT id, name, price FROM %1 ORDER BY %2").arg(m_table, order));
        ASSERT_TRUE(m_view->CanModify()) << order;
        ASSERT_EQ(m_view->Text(0, 0), "2") << order;
    }
    m_view->SetCurrentRow(0);
    m_view->SetFieldValue(1, QStringLiteral("Brian"));
    m_view->Post();
    EXPECT_EQ(Stored(), QStringList({"1:apple", "2:Brian", "3:cherry"}));
}

TEST_P(AdoRecordViewTest, FiltersTheRowsAndRaisesForABadFilterWithoutChangingThem)
{
    Open(QString("SELECT * FROM %1 ORDER BY id").arg(m_table));
    m_view->SetFilter("NAME = 'o''brien'", true);
    ASSERT_EQ(m_view->RowCount(), 1);
    EXPECT_EQ(m_view->Text(0, 0), "2");
    m_view->SetFilter("price >= 3", true);
    EXPECT_EQ(m_view->RowCount(), 2);
    m_view->SetFilter("born IS NULL", true);
    EXPECT_EQ(m_view->RowCount(), 1);
    m_view->SetFilter("born = '2023/05/06'", true);
    ASSERT_EQ(m_view->RowCount(), 1);
    EXPECT_EQ(m_view->Text(0, 0), "3");
    EXPECT_THROW(m_view->SetFilter("nope = 1", true), EVgError);
    EXPECT_EQ(m_view->Filter(), "born = '2023/05/06'");
    EXPECT_EQ(m_view->RowCount(), 1);
    m_view->SetFilter(QString(), false);
    EXPECT_EQ(m_view->RowCount(), 3);
    EXPECT_EQ(m_view->RecordCount(), 3);
}

TEST_P(AdoRecordViewTest, AServerCursorIsReadOnDemandAndItsCountIsUnknownUntilTheEnd)
{
    OpenManyRowsOnTheServer(Table("rv_big"));
    EXPECT_LT(m_view->RowCount(), 2000);
    EXPECT_EQ(m_view->RecordCount(), -1);
    ASSERT_TRUE(m_view->EnsureRow(1500));
    EXPECT_EQ(m_view->Text(1500, 0), "1501");
    m_view->Last();
    EXPECT_EQ(m_view->RecordCount(), 2000);
    EXPECT_EQ(m_view->RecNo(), 2000);
}

TEST_P(AdoRecordViewTest, ScrollingDoesNotWaitForAnotherStatementOfTheConnection)
{
    OpenManyRowsOnTheServer(Table("rv_busy"));

    // Another document's statement on the worker. On PostgreSQL it runs until the test stops it,
    // so whatever waited for it would wait for good; on SQLite a stop interrupts every statement
    // of the connection, the view's too, so there it runs for some seconds and ends by itself.
    const bool stoppable = !IsSqlite();
    TAdoDataSet other;
    other.SetConnection(m_connection.get());
    other.SetCommandText(stoppable ? LongStatement()
                                   : "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 20000000) "
                                     "SELECT count(*) FROM c");
    other.SetCommandTimeout(0);  // however slow the machine, it ends only as said above
    const auto endOther = [&] {
        if (stoppable)
            other.Cancel();
    };
    other.SetExecuteOptions(eoAsyncExecute);
    auto startOther = [&] {
        other.Close();
        other.Open();
        ASSERT_TRUE(WaitUntil([&] { return m_connection->IsExecuting(); }));
    };

    startOther();
    const qint64 before = m_view->RowCount();
    m_view->FetchMore();
    EXPECT_FALSE(m_connection->Property("DBMS Name").isEmpty());
    m_connection->DefaultDatabase();
    EXPECT_TRUE(m_connection->IsExecuting());
    // The rows come once the other statement has ended.
    endOther();
    EXPECT_TRUE(WaitUntil([&] { return m_view->RowCount() > before; }));
    ASSERT_TRUE(WaitUntil([&] { return !other.IsExecuting(); }));

    // Going to the last row waits for the rows, with the window's events going on meanwhile.
    startOther();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    QTimer::singleShot(100, [&] { endOther(); });
    m_view->Last();
    EXPECT_EQ(m_view->RowCount(), 2000);
    EXPECT_EQ(m_view->Text(m_view->CurrentRow(), 0), "2000");
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(WaitUntil([&] { return !other.IsExecuting(); }));
}

// Going to the last row while another statement holds the driver hands the fetch step to the
// connection's worker. The window's thread goes on as soon as the step is over and frees the
// result there, while the worker is held before it posts the step's end: the call goes to an
// object that is still there, and finds the dataset gone on the window's thread.
TEST_P(AdoRecordViewTest, FreeingTheResultAsAStepOnTheWorkerEndsLeavesNothingPostedToIt)
{
    OpenManyRowsOnTheServer(Table("rv_freed"));
    const auto session = m_connection->Session();
    // Another statement of the connection holds the driver until Last is waiting for its step.
    TAdoDriverHold driver(*session);
    // Runs in the loop in which Last waits for the step it handed over.
    QObject context;
    QMetaObject::invokeMethod(&context, [&] { driver.Release(); }, Qt::QueuedConnection);

    TAdoHandOffHold hold(TAdoHandOff::FetchStepEndPosting);
    m_view->Last();
    EXPECT_EQ(m_view->RowCount(), 2000);
    ASSERT_TRUE(hold.WaitUntilHeld());
    const void* freed = m_dataSet.get();
    m_view.reset();
    m_dataSet.reset();
    hold.Release();
    session->Worker().WaitIdle();
    EXPECT_NE(hold.Subject(), freed) << "the step's end was posted to the dataset freed under it";
    QCoreApplication::processEvents(); // the call is delivered and finds nothing to tell
}

// Moving to rows not fetched yet while another statement holds the driver waits with the
// window's events going on, and one of them may free the dataset: the move then ends without
// touching it again, and its caller hears that the dataset is gone. Last fetches step by step
// itself; SetRecNo goes through the fetch to a row that Next and First share.
TEST_P(AdoRecordViewTest, ADataSetFreedWhileAMoveWaitsForTheDriverEndsTheMoveWithAnError)
{
    const QString table = Table("rv_gone");
    OpenManyRowsOnTheServer(table);
    const auto session = m_connection->Session();
    const struct {
        const char* Name;
        std::function<void(TAdoDataSet&)> Move;
    } moves[] = {
        {"Last", [](TAdoDataSet& dataSet) { dataSet.Last(); }},
        {"SetRecNo", [](TAdoDataSet& dataSet) { dataSet.SetRecNo(1500); }},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.Name);
        Open(QString("SELECT id FROM %1 ORDER BY id").arg(table), TAdoCursorLocation::Server);
        TAdoDriverHold driver(*session);
        // Runs in the loop in which the move waits for the step it handed to the worker.
        QObject context;
        QMetaObject::invokeMethod(
            &context,
            [&] {
                driver.Release();
                m_view.reset();
                m_dataSet.reset();
            },
            Qt::QueuedConnection);
        TAdoDataSet& dataSet = *m_dataSet;
        try {
            move.Move(dataSet);
            ADD_FAILURE() << "the move ended as if the dataset were still there";
        } catch (const EAdoError& error) {
            EXPECT_EQ(error.Info().SqlState, "HY008");
        }
        EXPECT_FALSE(m_dataSet);
        session->Worker().WaitIdle();
        QCoreApplication::processEvents(); // the step's end finds nothing to tell
    }
}

ADO_ALL_ENGINES(AdoRecordViewTest);

TEST(AdoSelectShape, ReadsOneTableSelects)
{
    auto shape = AdoParseSelectShape("select t.id, \"Name\" AS n, * from main.\"My Table\" t where x = (select 1) order by 1;");
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->Schema.Text, "main");
    EXPECT_EQ(shape->Table.Text, "My Table");
    EXPECT_TRUE(shape->Table.Quoted);
    ASSERT_EQ(shape->Items.size(), 3);
    EXPECT_EQ(shape->Items[0].Column.Text, "id");
    EXPECT_EQ(shape->Items[1].Column.Text, "Name");
    EXPECT_TRUE(shape->Items[2].Star);
    for (const char* sql : {"SELECT x.id FROM t", "SELECT id FROM t LEFT JOIN u ON 1=1", "SELECT id FROM (SELECT 1 id) s",
                            "SELECT 1", "UPDATE t SET a = 1", "SELECT id FROM t GROUP BY id", "WITH a AS (SELECT 1) SELECT * FROM a",
                            "SELECT upper(name) FROM t", "SELECT id FROM t; SELECT 1"})
        EXPECT_FALSE(AdoParseSelectShape(sql)) << sql;
}

// Only the FROM clause says how many tables a result reads: commas and keywords of the other
// clauses, of sub-queries, strings, quoted names and comments never count as a second table.
TEST(AdoSelectShape, OnlyTheFromClauseCountsTheTablesRead)
{
    struct TCase {
        const char* sql;
        const char* table; // nullptr: read-only
    };
    const TCase cases[] = {
        {"SELECT a, b FROM t ORDER BY a", "t"},
        {"SELECT a, b FROM t ORDER BY a, b", "t"},
        {"SELECT a, b FROM t ORDER BY lower(a) DESC, b ASC NULLS LAST, 2", "t"},
        {"SELECT a, b FROM t x WHERE x.a > 0 ORDER BY CASE WHEN a > 1 THEN 0 ELSE 1 END, b DESC", "t"},
        {"SELECT a FROM t WHERE a IN (SELECT x FROM u, v GROUP BY x HAVING count(*) > 1) ORDER BY a, b", "t"},
        {"SELECT a FROM t WHERE a IS DISTINCT FROM b ORDER BY a, b;", "t"},
        {"SELECT a FROM t ORDER BY a LIMIT 10, 20", "t"},
        {"SELECT a FROM t ORDER BY a, b LIMIT 10 OFFSET 5", "t"},
        {"SELECT a FROM t ORDER BY a, b OFFSET 5 ROWS FETCH FIRST 10 ROWS ONLY", "t"},
        {"SELECT a FROM t WHERE a = 1 FOR UPDATE", "t"},
        {"SELECT a, b /* , c */ FROM t -- , u\nORDER BY a, b", "t"},
        {"SELECT \"a,b\", \"FROM\" FROM \"t, u\" WHERE \"x,y\" = ', JOIN v' ORDER BY 1, 2", "t, u"},
        {"SELECT a FROM t; -- done", "t"},
        {"SELECT `a,b`, `c``d` FROM `t, u` ORDER BY `a,b`, 2", "t, u"},
        {"SELECT a FROM t, u ORDER BY a, b", nullptr},
        {"SELECT a FROM t /* one table */, u", nullptr},
        {"SELECT a FROM t JOIN u ON t.a = u.a ORDER BY a, b", nullptr},
        {"SELECT a FROM t CROSS JOIN u", nullptr},
        {"SELECT a FROM t NATURAL JOIN u ORDER BY a", nullptr},
        {"SELECT a FROM (SELECT a FROM t) s ORDER BY a, b", nullptr},
        {"SELECT a FROM generate_series(1, 3) t", nullptr},
        {"SELECT a, count(*) FROM t GROUP BY a ORDER BY a, 2", nullptr},
        {"SELECT a FROM t WHERE a > 0 GROUP BY a", nullptr},
        {"SELECT a FROM t WINDOW w AS (ORDER BY a, b)", nullptr},
        {"SELECT a, row_number() OVER (ORDER BY a, b) FROM t", nullptr},
        {"SELECT a, (SELECT max(b) FROM u) FROM t ORDER BY a, b", nullptr},
        {"SELECT a FROM t WHERE a = 1 UNION SELECT a FROM u ORDER BY a, b", nullptr},
        {"SELECT a FROM t ORDER BY a, b; DELETE FROM t", nullptr},
        {"SELECT DISTINCT a FROM t ORDER BY a, b", nullptr},
        {"SELECT a INTO u FROM t ORDER BY a, b", nullptr},
        {"SELECT a FROM t WHERE (a = 1)) UNION (SELECT a FROM u", nullptr},
        {"SELECT a FROM t WHERE b = 'open UNION SELECT a FROM u", nullptr},
    };
    for (const TCase& c : cases) {
        const auto shape = AdoParseSelectShape(QString::fromUtf8(c.sql));
        EXPECT_EQ(shape ? shape->Table.Text.toStdString() : "(read-only)", c.table ? c.table : "(read-only)") << c.sql;
    }
}
