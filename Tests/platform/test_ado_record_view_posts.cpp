// A post through the record view changes exactly one row or nothing, what the table's triggers
// did included, and the row then shows what the database stored, exactly as a fresh read of the
// result shows it.
#include "AdoRecordViewFixture.h"

inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

class AdoRecordViewPostsTest : public AdoRecordViewFixture {
protected:
    // Each field of a record of a view as the grid shows it and as an export writes it.
    static QStringList Shown(const TAdoRecordView& view, qint64 row)
    {
        QStringList fields;
        for (int column = 0; column < view.FieldCount(); ++column)
            fields << (view.IsNull(row, column) ? QStringLiteral("NULL") : view.Text(row, column)) + " | "
                          + ExactText(view.ExactValue(row, column));
        return fields;
    }

    // The same for the record whose first field shows `id` in a fresh read of the statement.
    QStringList FreshlyRead(const QString& sql, const QString& id)
    {
        TAdoDataSet dataSet;
        dataSet.SetConnection(m_connection.get());
        dataSet.SetCommandText(sql);
        dataSet.Open();
        TAdoRecordView view;
        view.SetDataSet(&dataSet);
        for (qint64 row = 0; view.EnsureRow(row); ++row)
            if (view.Text(row, 0) == id)
                return Shown(view, row);
        return {};
    }

    QStringList Column(const QString& sql)
    {
        TAdoDataSet check;
        check.SetConnection(m_connection.get());
        check.SetCommandText(sql);
        check.Open();
        QStringList values;
        for (check.First(); !check.Eof(); check.Next())
            values << check.Fields(0)->AsString();
        return values;
    }
};

} // namespace

// A trigger that keeps the change from its row (PostgreSQL's BEFORE trigger returning NULL,
// SQLite's RAISE(IGNORE)) after changing another table: the change reached no row, so what the
// trigger did is undone with it, within the user's transaction as well, where what the
// transaction held before stays.
TEST_P(AdoRecordViewPostsTest, AChangeATriggerKeptFromItsRowLeavesNothingOfTheTriggerBehind)
{
    const QString table = Table("post_skipped");
    const QString log = Table("post_skipped_log");
    m_connection->Execute(QString("CREATE TABLE %1 (k INTEGER PRIMARY KEY, note VARCHAR(20))").arg(table));
    m_connection->Execute(QString("CREATE TABLE %1 (what VARCHAR(20))").arg(log));
    m_connection->Execute(QString("INSERT INTO %1 VALUES (1, 'a'), (2, 'locked'), (3, 'twin')").arg(table));
    if (IsSqlite()) {
        for (const QString event : {"INSERT", "UPDATE", "DELETE"})
            m_connection->Execute(QString("CREATE TRIGGER %1_%2 BEFORE %2 ON %1 WHEN %3 BEGIN INSERT INTO %4 VALUES ('trigger'); "
                                          "SELECT RAISE(IGNORE); END")
                                      .arg(table, event, event == "DELETE" ? "OLD.note = 'locked'" : "NEW.note = 'blocked'", log));
    } else {
        m_connection->Execute(QString("CREATE FUNCTION %1_skip() RETURNS trigger AS $$ BEGIN INSERT INTO %2 VALUES ('trigger'); "
                                      "RETURN NULL; END $$ LANGUAGE plpgsql")
                                  .arg(table, log));
        m_connection->Execute(QString("CREATE TRIGGER %1_write BEFORE INSERT OR UPDATE ON %1 FOR EACH ROW "
                                      "WHEN (NEW.note = 'blocked') EXECUTE FUNCTION %1_skip()")
                                  .arg(table));
        m_connection->Execute(QString("CREATE TRIGGER %1_delete BEFORE DELETE ON %1 FOR EACH ROW "
                                      "WHEN (OLD.note = 'locked') EXECUTE FUNCTION %1_skip()")
                                  .arg(table));
    }
    const QString select = QString("SELECT k, note FROM %1 ORDER BY k").arg(table);
    const QString rows = QString("SELECT k || ':' || note FROM %1 ORDER BY k").arg(table);
    const QString logged = QString("SELECT what FROM %1 ORDER BY what").arg(log);
    const QStringList original = Column(rows);

    enum class TAction { Edit, Delete, Insert };
    const struct {
        const char* Label;
        TAction Action;
        bool InTransaction;
        const char* Message;
    } cases[] = {
        {"edit", TAction::Edit, false, "更新するレコードが見つかりません"},
        {"delete", TAction::Delete, false, "削除するレコードが見つかりません"},
        {"insert", TAction::Insert, false, "レコードを追加できませんでした"},
        {"edit in a transaction", TAction::Edit, true, "更新するレコードが見つかりません"},
        {"delete in a transaction", TAction::Delete, true, "削除するレコードが見つかりません"},
        {"insert in a transaction", TAction::Insert, true, "レコードを追加できませんでした"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        Open(select);
        if (c.InTransaction) {
            m_connection->BeginTrans();
            m_connection->Execute(QString("INSERT INTO %1 VALUES ('earlier')").arg(log));
        }
        const QString error = ErrorOf([&] {
            switch (c.Action) {
            case TAction::Edit:
                m_view->SetCurrentRow(0);
                m_view->SetFieldValue(1, QStringLiteral("blocked"));
                m_view->Post();
                break;
            case TAction::Delete:
                m_view->SetCurrentRow(1);
                m_view->Delete();
                break;
            case TAction::Insert:
                m_view->Append();
                m_view->SetFieldValue(0, QStringLiteral("9"));
                m_view->SetFieldValue(1, QStringLiteral("blocked"));
                m_view->Post();
                break;
            }
        });
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.Message))) << error.toStdString();
        m_view->Cancel();
        EXPECT_EQ(Column(logged), c.InTransaction ? QStringList({"earlier"}) : QStringList());
        EXPECT_EQ(Column(rows), original);
        EXPECT_EQ(m_connection->InTransaction(), c.InTransaction);
        // The near twin still takes a change of its own row, which no trigger stops.
        m_view->SetCurrentRow(2);
        m_view->SetFieldValue(1, QStringLiteral("twin2"));
        m_view->Post();
        EXPECT_EQ(Column(QString("SELECT note FROM %1 WHERE k = 3").arg(table)), QStringList({"twin2"}));
        if (c.InTransaction) {
            m_connection->RollbackTrans();
        } else {
            m_view->SetFieldValue(1, QStringLiteral("twin"));
            m_view->Post();
        }
        EXPECT_EQ(Column(logged), QStringList());
        EXPECT_EQ(Column(rows), original);
    }
}

// What a post stores is not always what was typed: a number rounded to its column, money to the
// session's fraction digits (none for the yen), text padded to its length, a value set by a
// trigger (PostgreSQL's sets the row before it is written, SQLite's changes it after) or a
// default, a key the database assigns, an instant shown in the session's zone, a real the SQLite
// ODBC driver gives with 15 digits. The row shows each as a fresh read of the result does, after
// an edit and after an insert, and the new row's key locates it for the next edit.
TEST_P(AdoRecordViewPostsTest, APostedRowShowsWhatTheDatabaseStored)
{
    const QString table = Table("post_stored");
    if (IsSqlite()) {
        m_connection->Execute(QString("CREATE TABLE %1 (id INTEGER PRIMARY KEY, price NUMERIC(10,2), code CHAR(5), "
                                      "name VARCHAR(20), shout VARCHAR(20), made VARCHAR(20) DEFAULT 'by default', "
                                      "r REAL, at DATETIME)")
                                  .arg(table));
        for (const char* event : {"INSERT", "UPDATE OF name"})
            m_connection->Execute(QString("CREATE TRIGGER %1_%2 AFTER %3 ON %1 BEGIN UPDATE %1 SET shout = upper(NEW.name) "
                                          "WHERE id = NEW.id; END")
                                      .arg(table, QString::fromLatin1(event).left(6), QString::fromLatin1(event)));
        m_connection->Execute(QString("INSERT INTO %1 (id, name, at) VALUES (1, 'first', '2024-01-02 10:00:00')").arg(table));
    } else {
        m_connection->Execute(TestEnv::PgMoneyWithoutFraction());
        m_connection->Execute("SET TimeZone = 'Asia/Tokyo'");
        m_connection->Execute(QString("CREATE TABLE %1 (id SERIAL PRIMARY KEY, price NUMERIC(10,2), code CHAR(5), "
                                      "name VARCHAR(20), shout VARCHAR(20), made VARCHAR(20) DEFAULT 'by default', "
                                      "r DOUBLE PRECISION, at TIMESTAMPTZ, m MONEY)")
                                  .arg(table));
        m_connection->Execute(QString("CREATE FUNCTION %1_shout() RETURNS trigger AS $$ BEGIN NEW.shout := upper(NEW.name); "
                                      "RETURN NEW; END $$ LANGUAGE plpgsql")
                                  .arg(table));
        m_connection->Execute(QString("CREATE TRIGGER %1_shout BEFORE INSERT OR UPDATE ON %1 FOR EACH ROW "
                                      "EXECUTE FUNCTION %1_shout()")
                                  .arg(table));
        m_connection->Execute(QString("INSERT INTO %1 (name) VALUES ('first')").arg(table));
    }
    const QString select = QString("SELECT * FROM %1 ORDER BY id").arg(table);
    Open(select);
    ASSERT_TRUE(m_view->CanModify());
    // The typed values of the fields by name, on the engines that have them.
    const auto type = [&](const char* field, const char* value) {
        for (int column = 0; column < m_view->FieldCount(); ++column)
            if (m_view->FieldDef(column).Name == QLatin1String(field))
                m_view->SetFieldValue(column, QString::fromUtf8(value));
    };
    const auto shown = [&](const char* field) {
        for (int column = 0; column < m_view->FieldCount(); ++column)
            if (m_view->FieldDef(column).Name == QLatin1String(field))
                return m_view->Text(m_view->CurrentRow(), column);
        return QString();
    };

    m_view->SetCurrentRow(0);
    type("price", "12.345");
    type("code", "ab");
    type("name", "Mixed Case");
    type("r", "0.1234567890123456789");
    type("at", IsSqlite() ? "2025/03/04 05:06:07" : "2024-02-29 10:20:30.5+00");
    type("m", "7.89");
    m_view->Post();
    EXPECT_EQ(shown("shout"), "MIXED CASE");
    if (!IsSqlite()) {
        EXPECT_EQ(shown("price"), "12.35");
        EXPECT_EQ(shown("code"), "ab   ");
        EXPECT_EQ(shown("m"), "8");
    }
    EXPECT_EQ(Shown(*m_view, 0), FreshlyRead(select, "1"));

    m_view->Append();
    type("price", "1.005");
    type("name", "new row");
    type("m", "0.4");
    m_view->Post();
    const qint64 added = m_view->CurrentRow();
    EXPECT_EQ(shown("id"), "2");
    EXPECT_EQ(shown("made"), "by default");
    EXPECT_EQ(shown("shout"), "NEW ROW");
    EXPECT_EQ(Shown(*m_view, added), FreshlyRead(select, "2"));

    type("name", "again");
    m_view->Post();
    EXPECT_EQ(shown("shout"), "AGAIN");
    EXPECT_EQ(Shown(*m_view, added), FreshlyRead(select, "2"));
    EXPECT_EQ(Column(QString("SELECT count(*) FROM %1").arg(table)), QStringList({"2"}));
}

ADO_ALL_ENGINES(AdoRecordViewPostsTest);
