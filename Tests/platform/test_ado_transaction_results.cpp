// Results of a connection around its transaction steps: a step never ends a result still being
// read without a word, and a rollback leaves no result showing what it undid.
#include "AdoRecordViewFixture.h"
#include "platform/ado/AdoPlainQuery.h"

#include <algorithm>

namespace {

QString RowText(const QVariantList& values)
{
    QStringList parts;
    for (const QVariant& value : values)
        parts << (value.isNull() ? QStringLiteral("NULL") : value.toString());
    return parts.join(u'|');
}

// Every record of the view, in a stable order.
QStringList ViewRows(const TAdoRecordView& view)
{
    QStringList rows;
    for (qint64 row = 0; row < view.RowCount(); ++row) {
        QVariantList values;
        for (int column = 0; column < view.FieldCount(); ++column)
            values << view.Value(row, column);
        rows << RowText(values);
    }
    rows.sort();
    return rows;
}

} // namespace

class AdoTransactionResults : public AdoRecordViewFixture {
protected:
    // Every row of a query on a second connection (what the database holds, committed).
    QStringList StoredRows(const QString& sql)
    {
        auto other = Connect();
        TAdoDataSet dataSet;
        dataSet.SetConnection(other.get());
        dataSet.SetCommandText(sql);
        dataSet.Open();
        QStringList rows;
        for (qint64 row = 0; row < dataSet.FetchedRowCount(); ++row) {
            QVariantList values;
            for (int column = 0; column < dataSet.FieldCount(); ++column)
                values << dataSet.ValueAt(row, column);
            rows << RowText(values);
        }
        rows.sort();
        return rows;
    }

    QString FruitTable()
    {
        const QString table = Table("fruit");
        m_connection->Execute("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, name VARCHAR(20))");
        m_connection->Execute("INSERT INTO " + table
                              + " (id, name) VALUES (1, 'りんご'), (2, 'みかん'), (3, 'ぶどう'), (4, 'もも')");
        return table;
    }

    // 5,000 numbered rows: more than a first screen and than any fetch block.
    QString ManyRows()
    {
        const QString table = Table("many");
        m_connection->Execute("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, name VARCHAR(20))");
        m_connection->Execute("INSERT INTO " + table + " (id, name) " + NumberedRowsQuery(IsSqlite(), 5000));
        return table;
    }

    // A server-cursor result of the table with its first 100 rows read.
    std::unique_ptr<TAdoDataSet> HalfRead(const QString& table)
    {
        auto dataSet = std::make_unique<TAdoDataSet>();
        dataSet->SetConnection(m_connection.get());
        dataSet->SetCursorLocation(TAdoCursorLocation::Server);
        dataSet->SetCommandText("SELECT id, name FROM " + table + " ORDER BY id");
        dataSet->Open();
        EXPECT_TRUE(dataSet->SetRecNo(100));
        EXPECT_FALSE(dataSet->FetchedAll());
        return dataSet;
    }

    static void ExpectWhole(TAdoDataSet& dataSet)
    {
        ASSERT_TRUE(dataSet.Active());
        dataSet.Last();
        EXPECT_EQ(dataSet.RecordCount(), 5000);
        EXPECT_EQ(dataSet.Fields(0)->AsLargeInt(), 5000);
        EXPECT_EQ(dataSet.Fields(1)->AsString(), "n5000");
    }
};

// The grid's own changes inside a transaction (a value, a key, a new row, a deleted row) are put
// back by the rollback; a change posted before the transaction began stays.
TEST_P(AdoTransactionResults, ARollbackPutsBackTheRowsTheGridChangedInsideIt)
{
    const QString table = FruitTable();
    const QString select = "SELECT id, name FROM " + table + " ORDER BY id";
    Open(select);
    m_view->SetCurrentRow(0);
    m_view->SetFieldValue(1, QStringLiteral("バナナ"));
    m_view->Post();

    m_connection->BeginTrans();
    m_view->SetCurrentRow(1);
    m_view->SetFieldValue(1, QStringLiteral("スイカ"));
    m_view->Post();
    m_view->SetCurrentRow(2);
    m_view->SetFieldValue(0, 30);
    m_view->Post();
    m_view->SetCurrentRow(3);
    m_view->Delete();
    m_view->Append();
    m_view->SetFieldValue(0, 5);
    m_view->SetFieldValue(1, QStringLiteral("メロン"));
    m_view->Post();
    ASSERT_TRUE(ViewRows(*m_view).contains("2|スイカ"));

    m_connection->RollbackTrans();
    const QStringList expected{"1|バナナ", "2|みかん", "3|ぶどう", "4|もも"};
    EXPECT_EQ(StoredRows(select), expected);
    EXPECT_EQ(ViewRows(*m_view), expected);
    // The rows put back are the table's: a further edit reaches the row by its old key.
    m_view->SetCurrentRow(2);
    m_view->SetFieldValue(1, QStringLiteral("ぶどう２"));
    m_view->Post();
    EXPECT_EQ(StoredRows(select), (QStringList{"1|バナナ", "2|みかん", "3|ぶどう２", "4|もも"}));
}

// A result read inside the transaction may show what statements typed there changed: after the
// rollback it shows the table again, on either cursor. A commit keeps what it shows.
TEST_P(AdoTransactionResults, AResultReadInsideTheTransactionIsReadAgainAfterTheRollback)
{
    const QString table = FruitTable();
    const QString select = "SELECT id, name FROM " + table + " ORDER BY id";
    const QStringList stored = StoredRows(select);
    for (const TAdoCursorLocation location : {TAdoCursorLocation::Client, TAdoCursorLocation::Server}) {
        SCOPED_TRACE(location == TAdoCursorLocation::Client ? "client" : "server");
        m_connection->BeginTrans();
        m_connection->Execute("UPDATE " + table + " SET name = 'スイカ' WHERE id = 2");
        m_connection->Execute("DELETE FROM " + table + " WHERE id = 3");
        Open(select, location);
        m_view->EnsureRow(10);
        ASSERT_TRUE(ViewRows(*m_view).contains("2|スイカ"));
        m_connection->RollbackTrans();
        m_view->EnsureRow(10);
        EXPECT_EQ(ViewRows(*m_view), stored);
    }
    m_connection->BeginTrans();
    m_connection->Execute("UPDATE " + table + " SET name = 'スイカ' WHERE id = 2");
    Open(select);
    m_connection->CommitTrans();
    EXPECT_EQ(ViewRows(*m_view), StoredRows(select));
    EXPECT_TRUE(ViewRows(*m_view).contains("2|スイカ"));
}

// Rows a statement gave back as it changed them (RETURNING) are not run again, which would
// change them again: the rollback closes that result and says so, having rolled back.
TEST_P(AdoTransactionResults, ARollbackClosesTheRowsAChangeGaveBackAndSaysSo)
{
    const QString table = FruitTable();
    m_connection->BeginTrans();
    // The SQLite ODBC driver gives rows back only for a text that begins like a query (psqlODBC
    // reading in blocks cannot take that one).
    Open(GetParam() == AdoEngine::OdbcSqlite
             ? "WITH a AS (SELECT 9 AS id) INSERT INTO " + table + " (id, name) SELECT id, 'スイカ' FROM a RETURNING id, name"
             : "INSERT INTO " + table + " (id, name) VALUES (9, 'スイカ') RETURNING id, name");
    ASSERT_TRUE(m_dataSet->Active());
    try {
        m_connection->RollbackTrans();
        FAIL() << "the closed result was not told";
    } catch (const EAdoError& error) {
        EXPECT_TRUE(error.Info().Description.contains("ロールバックされました")) << error.Info().Description.toStdString();
        EXPECT_TRUE(error.Info().Description.contains("閉じました"));
    }
    EXPECT_FALSE(m_connection->InTransaction());
    EXPECT_FALSE(m_dataSet->Active());
    EXPECT_EQ(m_view->RowCount(), 0);
    EXPECT_EQ(StoredRows("SELECT count(*) FROM " + table + " WHERE id = 9"), QStringList{"0"});
}

// Begin, commit and rollback while server-cursor results are half read, one opened before the
// transaction and one inside it: each result then holds all its rows.
TEST_P(AdoTransactionResults, NoTransactionStepEndsAResultBeingRead)
{
    const QString table = ManyRows();
    for (const TAdoTransactionStep end : {TAdoTransactionStep::Commit, TAdoTransactionStep::Rollback}) {
        SCOPED_TRACE(end == TAdoTransactionStep::Commit ? "commit" : "rollback");
        auto before = HalfRead(table);
        m_connection->BeginTrans();
        auto inside = HalfRead(table);
        m_connection->Execute("UPDATE " + table + " SET name = 'x' WHERE id = 1");
        if (end == TAdoTransactionStep::Commit)
            m_connection->CommitTrans();
        else
            m_connection->RollbackTrans();
        ExpectWhole(*before);
        ExpectWhole(*inside);
        m_connection->Execute("UPDATE " + table + " SET name = 'n1' WHERE id = 1");
    }
    auto before = HalfRead(table);
    m_connection->BeginTrans();
    ExpectWhole(*before);
    m_connection->RollbackTrans();
}

// Where a step would end a result being read and its rest is not read (the user stopped the
// reading), the step is refused with a message and nothing changes. The engines here end none
// that their steps reach, so the gate that would read the rest is never asked and the result
// stays whole.
TEST_P(AdoTransactionResults, AStepIsRefusedWhenTheRestOfAResultIsNotRead)
{
    const QString table = ManyRows();
    QList<TAdoTransactionStep> asked;
    m_connection->SetReadRestGate([&](TAdoTransactionStep step, const QList<TAdoDataSet*>& results) {
        asked << step;
        EXPECT_EQ(results.size(), 1);
    });
    auto before = HalfRead(table);
    try {
        m_connection->BeginTrans();
        EXPECT_TRUE(asked.isEmpty());
        m_connection->RollbackTrans();
    } catch (const EAdoError& error) {
        EXPECT_EQ(asked, QList<TAdoTransactionStep>{TAdoTransactionStep::Begin});
        EXPECT_TRUE(error.Info().Description.contains("トランザクションを開始しませんでした"))
            << error.Info().Description.toStdString();
        EXPECT_FALSE(m_connection->InTransaction());
    }
    // No step of these engines ends a result opened before the transaction: nothing is asked.
    // (psqlODBC's rollback would, but such a result is read again after it instead.)
    EXPECT_TRUE(asked.isEmpty());
    ExpectWhole(*before);
}

ADO_ALL_ENGINES(AdoTransactionResults);

TEST(AdoPlainQuery, TellsAQueryFromAStatementThatChangesRows)
{
    const struct {
        const char* Sql;
        bool Plain;
    } cases[] = {
        {"SELECT * FROM t", true},
        {"  /* c */ (select 1) union (select 2)", true},
        {"VALUES (1)", true},
        {"SELECT * FROM t FOR UPDATE", true},
        {"WITH a AS (SELECT replace(x, 'a', 'b') AS y FROM t FOR NO KEY UPDATE) SELECT * FROM a", true},
        {"WITH a AS (SELECT 1) SELECT 'delete from t' -- update", true},
        {"INSERT INTO t VALUES (1) RETURNING id", false},
        {"UPDATE t SET a = 1 RETURNING a", false},
        {"WITH d AS (DELETE FROM t RETURNING *) SELECT * FROM d", false},
        {"WITH a AS (SELECT 1) UPDATE t SET x = 1 RETURNING x", false},
        {"WITH a AS (SELECT 1) REPLACE INTO t SELECT * FROM a RETURNING *", false},
        {"PRAGMA table_info(t)", false},
        {"EXPLAIN ANALYZE SELECT 1", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdoIsPlainQuery(QString::fromUtf8(c.Sql)), c.Plain) << c.Sql;
}
