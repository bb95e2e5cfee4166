// Rows the record view edits and deletes are located by the key as stored, never as shown: among
// near twins (a real and its 15-digit rounding, microseconds and their milliseconds, 1 and '1')
// a change reaches its own row alone, or, where the driver cannot give the key exactly, is
// refused with the reason before anything is written. Values the database cannot hold are
// refused as typed, and an instant typed with its offset is read by the server.
#include "AdoRecordViewFixture.h"

#include <QDateTime>
#include <limits>

inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

// A kind of key on each engine: its column type and the values of near-twin rows, as SQL
// (nullptr: the engine has no such case). Through the SQLite ODBC driver some keys cannot be
// read exactly: refusedThroughOdbc is a piece of the message that says why.
struct TKeyCase {
    const char* Label;
    const char* SqliteType;
    std::vector<const char*> SqliteValues;
    const char* PgType;
    std::vector<const char*> PgValues;
    const char* RefusedThroughOdbc = nullptr;
};

const char* const kRounded = "15桁";

const TKeyCase kKeyCases[] = {
    {"real", "REAL", {"0.3", "0.30000000000000004", "1e300", "1.0000000000000002e300"}, "DOUBLE PRECISION",
     {"0.3", "0.30000000000000004", "'NaN'", "'Infinity'"}, kRounded},
    {"microseconds", "DATETIME", {"'2024-01-02 10:20:30.123'", "'2024-01-02 10:20:30.123456'", "'2024-01-02 10:20:30.123999'"},
     "TIMESTAMP(6)", {"'2024-01-02 10:20:30.123'", "'2024-01-02 10:20:30.123456'", "'2024-01-02 10:20:30.123999'"}},
    {"instants", nullptr, {}, "TIMESTAMPTZ",
     {"'2024-01-02 10:20:30.123+00'", "'2024-01-02 10:20:30.123456+00'", "'2024-01-02 10:20:30.123+09'"}},
    {"numeric", "NUMERIC(40,10)", {"0.3", "0.30000000000000004", "1.5"}, "NUMERIC(40,10)",
     {"123456789012345678901234567890.1234567890", "123456789012345678901234567890.1234567891", "0.3"}, kRounded},
    // Cents a double cannot tell apart, at the top of the type's range.
    {"money", nullptr, {}, "MONEY", {"92233720368547758.07", "92233720368547758.06", "-92233720368547758.08", "12.34"}},
    {"dates as text", "DATE", {"'2024-01-05'", "'2024/01/05'", "'2024-01-05 00:00:00'", "'2024-01-05T00:00:00'", "'2024-1-5'"},
     nullptr, {}},
    {"no declared type", "", {"1", "'1'", "1.5", "X'31'", "'X''31'''"}, nullptr, {}, "型の宣言がなく"},
};

class AdoRecordViewKeysTest : public AdoRecordViewFixture {
protected:

    // A new table keyed by k of the type, one row per value with the note "n0", "n1" ...,
    // open in the view.
    void OpenKeyed(const QString& table, const QString& type, const std::vector<const char*>& values)
    {
        m_connection->Execute(QString("CREATE TABLE %1 (k %2 PRIMARY KEY, note VARCHAR(20))").arg(table, type));
        for (size_t i = 0; i < values.size(); ++i)
            m_connection->Execute(QString("INSERT INTO %1 VALUES (%2, 'n%3')").arg(table, values[i]).arg(i));
        Open(QString("SELECT k, note FROM %1").arg(table));
    }

    // The rows as "note: key as the server writes it", read afresh (on the view's connection
    // unless another is given), sorted.
    QStringList Stored(const QString& table, TAdoConnection* connection = nullptr)
    {
        const QString key = IsSqlite() ? "typeof(k) || ' ' || quote(k)" : "k::text";
        TAdoDataSet check;
        check.SetConnection(connection ? connection : m_connection.get());
        check.SetCommandText(QString("SELECT note || ': ' || %1 FROM %2").arg(key, table));
        check.Open();
        QStringList rows;
        for (check.First(); !check.Eof(); check.Next())
            rows << check.Fields(0)->AsString();
        rows.sort();
        return rows;
    }

    // The stored rows with the one of this note given a new note.
    static QStringList WithNote(QStringList rows, const QString& note, const QString& newNote)
    {
        for (QString& row : rows)
            if (row.startsWith(note + ":"))
                row.replace(0, note.size(), newNote);
        rows.sort();
        return rows;
    }

    static QStringList Without(QStringList rows, const QString& note)
    {
        rows.removeIf([&](const QString& row) { return row.startsWith(note + ":"); });
        return rows;
    }

    // The view's row of this note (-1 when there is none).
    qint64 RowOfNote(const QString& note)
    {
        for (qint64 row = 0; m_view->EnsureRow(row); ++row)
            if (m_view->Text(row, 1) == note)
                return row;
        return -1;
    }

    // Edits each row's note and then deletes each row, checking that every change reached its
    // own row alone.
    void EditAndDeleteEachRow(const QString& table, const std::string& label)
    {
        ASSERT_TRUE(m_view->CanModify()) << label;
        for (qint64 row = 0; row < m_view->RowCount(); ++row) {
            const QString note = m_view->Text(row, 1);
            const QStringList before = Stored(table);
            m_view->SetCurrentRow(row);
            m_view->SetFieldValue(1, note + "e");
            m_view->Post();
            EXPECT_EQ(Stored(table), WithNote(before, note, note + "e")) << label << " editing " << note.toStdString();
        }
        while (m_view->RowCount() > 0) {
            const QString note = m_view->Text(0, 1);
            const QStringList before = Stored(table);
            m_view->SetCurrentRow(0);
            m_view->Delete();
            EXPECT_EQ(Stored(table), Without(before, note)) << label << " deleting " << note.toStdString();
        }
    }

    // Every row refuses an edit and a delete with a message holding `reason`, and nothing changes.
    void ExpectEveryRowRefused(const QString& table, const QString& reason, const std::string& label)
    {
        const QStringList before = Stored(table);
        ASSERT_GT(m_view->RowCount(), 0);
        for (qint64 row = 0; row < m_view->RowCount(); ++row) {
            m_view->SetCurrentRow(row);
            const QString editError = ErrorOf([&] { m_view->SetFieldValue(1, QStringLiteral("changed")); });
            EXPECT_TRUE(editError.contains(reason)) << label << " row " << row << ": " << editError.toStdString();
            EXPECT_EQ(m_view->State(), TAdoDataSetState::Browse) << label;
            const QString deleteError = ErrorOf([&] { m_view->Delete(); });
            EXPECT_TRUE(deleteError.contains(reason)) << label << " row " << row << ": " << deleteError.toStdString();
        }
        EXPECT_EQ(Stored(table), before) << label;
    }

    // PostgreSQL's session time zone.
    void SetSessionZone(const char* zone) { m_connection->Execute(QString("SET TimeZone = '%1'").arg(zone)); }

};

} // namespace

TEST_P(AdoRecordViewKeysTest, AChangeReachesTheRowOfItsStoredKeyOrIsRefused)
{
    int number = 0;
    for (const TKeyCase& c : kKeyCases) {
        const char* type = IsSqlite() ? c.SqliteType : c.PgType;
        if (!type)
            continue;
        const QString table = Table(QString("key%1").arg(number++).toUtf8().constData());
        OpenKeyed(table, type, IsSqlite() ? c.SqliteValues : c.PgValues);
        if (GetParam() == AdoEngine::OdbcSqlite && c.RefusedThroughOdbc)
            ExpectEveryRowRefused(table, QString::fromUtf8(c.RefusedThroughOdbc), c.Label);
        else
            EditAndDeleteEachRow(table, c.Label);
    }
}

TEST_P(AdoRecordViewKeysTest, AChangedKeyLocatesItsRowAgain)
{
    const QString table = Table("key_moved");
    OpenKeyed(table, IsSqlite() ? "DATETIME" : "TIMESTAMP(6)",
              {"'2024-01-02 10:20:30.123'", "'2024-01-02 10:20:30.123456'"});
    m_view->SetCurrentRow(0);
    const QString note = m_view->Text(0, 1);
    m_view->SetFieldValue(0, QStringLiteral("2024-01-02 10:20:30.654321"));
    m_view->Post();
    const QStringList before = Stored(table);
    m_view->SetFieldValue(1, QStringLiteral("moved"));
    m_view->Post();
    EXPECT_EQ(Stored(table), WithNote(before, note, "moved"));
    m_view->Delete();
    EXPECT_EQ(Stored(table).size(), 1);
    EXPECT_FALSE(Stored(table).join(' ').contains("moved"));
}

// A key typed over that of a row gone since it was read reaches no row: the change is refused as
// such, and nothing else changes.
TEST_P(AdoRecordViewKeysTest, AKeyChangedOnARowGoneIsRefusedAsNotFound)
{
    const QString table = Table("key_gone");
    OpenKeyed(table, "INTEGER", {"1", "2"});
    m_connection->Execute(QString("DELETE FROM %1 WHERE k = 2").arg(table));
    const QStringList before = Stored(table);
    for (qint64 row = 0; row < m_view->RowCount(); ++row) {
        if (m_view->Text(row, 1) != "n1")
            continue;
        m_view->SetCurrentRow(row);
        m_view->SetFieldValue(0, QStringLiteral("5"));
        const QString error = ErrorOf([&] { m_view->Post(); });
        EXPECT_TRUE(error.contains("更新するレコードが見つかりません")) << error.toStdString();
        m_view->Cancel();
    }
    EXPECT_EQ(Stored(table), before);
}

// In New York the hour before 2024-11-03 02:00 EST comes twice: 05:30Z and 06:30Z both show as
// 01:30, and nothing psqlODBC gives tells them apart. Their rows are refused; the instants
// around them, which show once, are located exactly.
TEST_P(AdoRecordViewKeysTest, AnInstantShownTwiceInTheSessionsZoneIsRefusedAndTheOthersFound)
{
    if (IsSqlite())
        GTEST_SKIP() << "PostgreSQL's instants";
    SetSessionZone("America/New_York");
    const QString table = Table("key_fold");
    OpenKeyed(table, "TIMESTAMPTZ",
              {"'2024-11-03 04:30Z'", "'2024-11-03 05:30Z'", "'2024-11-03 06:30Z'", "'2024-11-03 07:30Z'",
               "'2024-03-10 07:30Z'"});
    const QStringList before = Stored(table);
    for (qint64 row = 0; row < m_view->RowCount(); ++row) {
        const QString note = m_view->Text(row, 1);
        const bool twice = note == "n1" || note == "n2";
        m_view->SetCurrentRow(row);
        const QString error = ErrorOf([&] {
            m_view->SetFieldValue(1, note + "e");
            m_view->Post();
        });
        EXPECT_EQ(error.contains("2度ある時刻"), twice) << note.toStdString() << ": " << error.toStdString();
    }
    QStringList expected = before;
    for (const char* note : {"n0", "n3", "n4"})
        expected = WithNote(expected, note, QString(note) + "e");
    EXPECT_EQ(Stored(table), expected);
}

// An export of the view reads its exact values: a row edited in one field keeps the others as
// the driver gave them, not as the grid shows them.
TEST_P(AdoRecordViewKeysTest, AnEditedRowKeepsTheExactValuesOfTheFieldsNotWritten)
{
    const QString table = Table("key_exact");
    m_connection->Execute(IsSqlite() ? QString("CREATE TABLE %1 (id INTEGER PRIMARY KEY, r REAL, ts DATETIME, note TEXT)").arg(table)
                                     : QString("CREATE TABLE %1 (id INTEGER PRIMARY KEY, r DOUBLE PRECISION, ts TIMESTAMP(6), "
                                               "tz TIMESTAMPTZ, note TEXT)")
                                           .arg(table));
    m_connection->Execute(IsSqlite() ? QString("INSERT INTO %1 VALUES (1, 0.30000000000000004, '2024-01-02 10:20:30.123456', 'a')").arg(table)
                                     : QString("INSERT INTO %1 VALUES (1, 0.30000000000000004, '2024-01-02 10:20:30.123456', "
                                               "'2024-01-02 10:20:30.123456+09', 'a')")
                                           .arg(table));
    Open(QString("SELECT * FROM %1").arg(table));
    const int note = m_view->FieldCount() - 1;
    QStringList before;
    for (int column = 0; column < note; ++column)
        before << ExactText(m_view->ExactValue(0, column));
    m_view->SetFieldValue(note, QStringLiteral("edited"));
    m_view->Post();
    QStringList after;
    for (int column = 0; column < note; ++column)
        after << ExactText(m_view->ExactValue(0, column));
    EXPECT_EQ(after, before);
    EXPECT_EQ(ExactText(m_view->ExactValue(0, note)), "edited");
}

TEST_P(AdoRecordViewKeysTest, NaNIsRefusedWhereTheDatabaseWouldStoreNull)
{
    const QString table = Table("key_nan");
    m_connection->Execute(QString("CREATE TABLE %1 (id INTEGER PRIMARY KEY, r %2)")
                              .arg(table, IsSqlite() ? "REAL" : "DOUBLE PRECISION"));
    m_connection->Execute(QString("INSERT INTO %1 VALUES (1, 1.5)").arg(table));
    Open(QString("SELECT id, r FROM %1 ORDER BY id").arg(table));
    const auto stored = [&] {
        TAdoDataSet check;
        check.SetConnection(m_connection.get());
        check.SetCommandText(QString("SELECT id, %1 FROM %2 ORDER BY id").arg(IsSqlite() ? "quote(r)" : "r::text", table));
        check.Open();
        QStringList rows;
        for (check.First(); !check.Eof(); check.Next())
            rows << check.Fields(0)->AsString() + " " + check.Fields(1)->AsString();
        return rows;
    };
    m_view->SetCurrentRow(0);
    m_view->SetFieldValue(1, QStringLiteral("NaN"));
    if (!IsSqlite()) {
        m_view->Post();
        EXPECT_EQ(stored(), QStringList({"1 NaN"}));
        return;
    }
    EXPECT_TRUE(ErrorOf([&] { m_view->Post(); }).contains("NaN は保存できません"));
    EXPECT_EQ(m_view->State(), TAdoDataSetState::Edit);
    m_view->Cancel();
    m_view->Append();
    m_view->SetFieldValue(0, QStringLiteral("2"));
    m_view->SetFieldValue(1, std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(ErrorOf([&] { m_view->Post(); }).contains("NaN は保存できません"));
    m_view->Cancel();
    EXPECT_EQ(stored(), QStringList({"1 1.5"}));
}

// A money value is typed as a number and stored to its last cent, at the type's limits too.
TEST_P(AdoRecordViewKeysTest, MoneyTypedIntoACellIsStoredToTheCent)
{
    if (IsSqlite())
        GTEST_SKIP() << "PostgreSQL's money";
    const QString table = Table("key_money");
    m_connection->Execute(QString("CREATE TABLE %1 (id INTEGER PRIMARY KEY, m MONEY)").arg(table));
    m_connection->Execute(QString("INSERT INTO %1 VALUES (1, NULL)").arg(table));
    Open(QString("SELECT id, m FROM %1").arg(table));
    const struct {
        const char* Typed;
        const char* Stored;
    } cases[] = {
        {"92233720368547758.07", "92233720368547758.07"}, {"-92233720368547758.08", "-92233720368547758.08"},
        {"12.3", "12.30"}, {"-0.01", "-0.01"}, {"1e+06", "1000000.00"}, {" 7 ", "7.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TypeIntoFirstRowAndRead(1, QString::fromLatin1(c.Typed), QString("SELECT m::numeric::text FROM %1").arg(table)),
                  c.Stored)
            << c.Typed;
    m_view->SetFieldValue(1, QStringLiteral("12 yen"));
    EXPECT_THROW(m_view->Post(), EVgError);
    m_view->Cancel();
}

// Where the session's money has a decimal comma, money's own input reads '12.34' as 1.234,00 €
// and refuses '92233720368547758.07': a typed amount, a new row's and a key still reach the
// server as the amounts they are, through numeric, which reads no locale.
TEST_P(AdoRecordViewKeysTest, MoneyIsWrittenAndFoundInASessionWhoseMoneyHasADecimalComma)
{
    if (IsSqlite())
        GTEST_SKIP() << "PostgreSQL's money";
    m_connection->Execute(TestEnv::PgMoneyWithDecimalComma());
    const QString table = Table("key_money_comma");
    OpenKeyed(table, "MONEY", {"92233720368547758.07", "92233720368547758.06", "-92233720368547758.08", "12.34"});
    const auto amounts = [&] {
        TAdoDataSet check;
        check.SetConnection(m_connection.get());
        check.SetCommandText(QString("SELECT note || ': ' || k::numeric FROM %1 ORDER BY note").arg(table));
        check.Open();
        QStringList rows;
        for (check.First(); !check.Eof(); check.Next())
            rows << check.Fields(0)->AsString();
        return rows;
    };
    // A key typed over another's, located by its own, and a new row.
    for (qint64 row = 0; row < m_view->RowCount(); ++row) {
        if (m_view->Text(row, 1) != "n3")
            continue;
        m_view->SetCurrentRow(row);
        m_view->SetFieldValue(0, QStringLiteral("-0.05"));
        m_view->Post();
    }
    m_view->Append();
    m_view->SetFieldValue(0, QStringLiteral("1000000.5"));
    m_view->SetFieldValue(1, QStringLiteral("n4"));
    m_view->Post();
    EXPECT_EQ(amounts(), QStringList({"n0: 92233720368547758.07", "n1: 92233720368547758.06",
                                      "n2: -92233720368547758.08", "n3: -0.05", "n4: 1000000.50"}));
    EditAndDeleteEachRow(table, "money");
}

// PostgreSQL's money is a count of the currency's smallest unit that the session's lc_monetary
// reads: the count 1234 is 12.34 where money has cents and 1234 where it has none. Rows read
// under one format and changed under the other reach the rows of the amounts read (counts of
// 12, 1234 and 123400: each amount read under one format is another row's under the other),
// and a key typed then is the amount typed in the format of that moment.
TEST_P(AdoRecordViewKeysTest, MoneyReadUnderOneFormatIsFoundUnderAnother)
{
    if (IsSqlite())
        GTEST_SKIP() << "PostgreSQL's money";
    const struct {
        const char* Label;
        QString Read;
        QString Write;
        const char* TypedKey; // as the server's numeric of it
    } cases[] = {
        {"read without a fraction, written with cents", TestEnv::PgMoneyWithoutFraction(), TestEnv::PgMoneyWithCents(), "7.00"},
        {"read with cents, written without a fraction", TestEnv::PgMoneyWithCents(), TestEnv::PgMoneyWithoutFraction(), "7"},
    };
    int number = 0;
    for (const auto& c : cases) {
        m_connection->Execute(TestEnv::PgMoneyWithCents());
        const QString table = Table(QString("key_money_format%1").arg(number++).toUtf8().constData());
        OpenKeyed(table, "MONEY", {"0.12", "12.34", "1234.00"});
        m_connection->Execute(c.Read);
        Open(QString("SELECT k, note FROM %1").arg(table));
        m_connection->Execute(c.Write);
        m_view->SetCurrentRow(RowOfNote("n0"));
        m_view->SetFieldValue(0, QStringLiteral("7"));
        m_view->Post();
        EXPECT_EQ(Scalar(*m_connection, QString("SELECT k::numeric::text FROM %1 WHERE note = 'n0'").arg(table)), c.TypedKey)
            << c.Label;
        EditAndDeleteEachRow(table, c.Label);
    }
    m_connection->Execute(TestEnv::PgMoneyWithCents());
}

// psqlODBC gives a date without its era: 44 BC and AD 44 both come as 0044-03-15. A row whose
// table holds the same day in the other era is refused with the reason; a day alone in the table
// is found in its own era, days that only one era has included (a leap day of 45 BC or of AD 44,
// a day before the server's first, 4714-11-24 BC).
TEST_P(AdoRecordViewKeysTest, ADateKeyIsFoundInItsEraOrRefused)
{
    if (IsSqlite())
        GTEST_SKIP() << "PostgreSQL's dates before the common era";
    const QString table = Table("key_era");
    OpenKeyed(table, "DATE", {"'0044-03-15 BC'", "'0044-03-15'", "'0045-02-29 BC'", "'0100-01-01 BC'", "'2024-01-05'",
                              "'0044-02-29'", "'4714-11-23'"});
    const QString reason = QStringLiteral("紀元前");
    QStringList expected = Stored(table);
    for (qint64 row = 0; row < m_view->RowCount(); ++row) {
        const QString note = m_view->Text(row, 1);
        const bool twin = note == "n0" || note == "n1";
        m_view->SetCurrentRow(row);
        const QString error = ErrorOf([&] {
            m_view->SetFieldValue(1, note + "e");
            m_view->Post();
        });
        EXPECT_EQ(error.contains(reason), twin) << note.toStdString() << ": " << error.toStdString();
        m_view->Cancel();
        if (twin) {
            const QString deleteError = ErrorOf([&] { m_view->Delete(); });
            EXPECT_TRUE(deleteError.contains(reason)) << note.toStdString() << ": " << deleteError.toStdString();
        } else {
            expected = WithNote(expected, note, note + "e");
        }
        EXPECT_EQ(Stored(table), expected) << note.toStdString();
    }
    for (const char* note : {"n2e", "n3e", "n4e", "n5e", "n6e"}) {
        m_view->SetCurrentRow(RowOfNote(note));
        m_view->Delete();
        expected = Without(expected, note);
        EXPECT_EQ(Stored(table), expected) << note;
    }
}

TEST_P(AdoRecordViewKeysTest, AnInstantTypedWithItsOffsetIsStoredAsThatInstant)
{
    if (IsSqlite())
        GTEST_SKIP() << "PostgreSQL's instants";
    SetSessionZone("America/New_York");
    const QString table = Table("key_typed_tz");
    m_connection->Execute(QString("CREATE TABLE %1 (id INTEGER PRIMARY KEY, tz TIMESTAMPTZ)").arg(table));
    m_connection->Execute(QString("INSERT INTO %1 VALUES (1, NULL)").arg(table));
    Open(QString("SELECT id, tz FROM %1").arg(table));
    // Each form and the instant it names, as seconds since 1970 in UTC.
    const QDateTime leapDay(QDate(2024, 2, 29), QTime(1, 20, 30), Qt::UTC);
    const struct {
        const char* Typed;
        QString Epoch;
    } cases[] = {
        {"2024-02-29 10:20:30.123456+09", QString::number(leapDay.toSecsSinceEpoch()) + ".123456"},
        {"2024-02-29T10:20:30+09:00", QString::number(leapDay.toSecsSinceEpoch())},
        {"2024-02-29 10:20:30.5+0900", QString::number(leapDay.toSecsSinceEpoch()) + ".5"},
        {"2024-02-28 21:20:30-04", QString::number(leapDay.toSecsSinceEpoch())},
        {"2024-02-29 01:20Z", QString::number(leapDay.toSecsSinceEpoch() - 30)},
        {"2024-02-29T06:50:30.25+05:30", QString::number(leapDay.toSecsSinceEpoch()) + ".25"},
        // Local mean times, offsets with seconds, as PostgreSQL writes them and the exports copy them.
        {"1850-01-01 09:18:59+09:18:59", "-3786825600"},
        {"1849-12-31 19:03:58-04:56:02", "-3786825600"},
        {"1930-07-01 01:19:32+01:19:32", "-1246665600"},
        // Before the common era, "BC" after the offset, and as the grid shows such a wall clock.
        {"0044-03-15 17:53:28+05:53:28 BC", "-63517780800"},
        {"0044/03/15 07:03:58 BC", "-63517780800"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TypeIntoFirstRowAndRead(1, QString::fromLatin1(c.Typed),
                                          QString("SELECT count(*) FROM %1 WHERE extract(epoch FROM tz) = %2").arg(table, c.Epoch)),
                  "1")
            << c.Typed;
    for (const char* wrong : {"2024-02-29 10:20:30+25", "1850-01-01 09:18:59+09:18:60", "0044-03-15 17:53:28 AD BC",
                              "0044-02-29 12:00:00 BC"}) {
        m_view->SetFieldValue(1, QString::fromLatin1(wrong));
        EXPECT_THROW(m_view->Post(), EVgError) << wrong;
        m_view->Cancel();
    }
    // A row added with such an instant shows it as the server stored it, in the session's zone.
    m_view->Append();
    m_view->SetFieldValue(0, QStringLiteral("2"));
    m_view->SetFieldValue(1, QStringLiteral("0044-03-15 17:53:28+05:53:28 BC"));
    m_view->Post();
    EXPECT_EQ(m_view->Text(m_view->CurrentRow(), 1), "0044/03/15 07:03:58 BC");
}

// A change the view cannot make to exactly one row changes nothing, and the connection goes on.
// On PostgreSQL a parent table's key names a row of each child table as well, whose rows the
// parent's SELECT shows too: an edit or a delete of the parent's row would reach several. And a
// statement the server refuses (a CHECK) fails whole on every engine. Outside a transaction of
// the user's nothing stays changed; within one, what the transaction held before stays, and it
// goes on. A result still reading from the server keeps all its rows.
TEST_P(AdoRecordViewKeysTest, AChangeThatCannotReachExactlyOneRowChangesNothing)
{
    // Dropped in this order: the child's table before its parent's.
    const QString child = Table("several_child");
    const QString table = Table("several");
    const QString userTable = Table("several_user");
    m_connection->Execute(QString("CREATE TABLE %1 (k INTEGER PRIMARY KEY, note VARCHAR(20) CHECK (note <> 'refused'))").arg(table));
    m_connection->Execute(QString("CREATE TABLE %1 (k INTEGER PRIMARY KEY)").arg(userTable));
    m_connection->Execute(QString("INSERT INTO %1 VALUES (1, 'parent'), (9, 'spare')").arg(table));
    if (IsSqlite()) {
        m_connection->Execute(QString("INSERT INTO %1 VALUES (2, 'twin')").arg(table));
    } else {
        m_connection->Execute(QString("CREATE TABLE %1 () INHERITS (%2)").arg(child, table));
        m_connection->Execute(QString("INSERT INTO %1 VALUES (1, 'child'), (2, 'twin')").arg(child));
    }
    // Rows enough that the view's server cursor is still open when the change is made.
    m_connection->Execute(IsSqlite() ? QString("INSERT INTO %1 WITH RECURSIVE c(x) AS (SELECT 10 UNION ALL SELECT x + 1 "
                                               "FROM c WHERE x < 2509) SELECT x, 'filler' FROM c")
                                           .arg(table)
                                     : QString("INSERT INTO %1 SELECT generate_series(10, 2509), 'filler'").arg(table));
    const qint64 rowCount = IsSqlite() ? 2503 : 2504;
    // The rows but the fillers, and how many fillers there are.
    const auto rows = [&](TAdoConnection* connection = nullptr) {
        QStringList kept = Stored(table, connection);
        const qsizetype all = kept.size();
        kept.removeIf([](const QString& row) { return row.startsWith("filler:"); });
        kept << QString("%1 fillers").arg(all - kept.size());
        kept.sort();
        return kept;
    };
    const auto userRows = [&] { return Scalar(*m_connection, QString("SELECT count(*) FROM %1").arg(userTable)); };

    const char* const edited = "2 件見つかったため、どのレコードも更新しませんでした";
    const char* const deleted = "2 件見つかったため、どのレコードも削除しませんでした";
    const char* const refused = "check constraint";
    const struct {
        const char* Label;
        const char* Note;   // of the row changed: "parent" names several rows on PostgreSQL
        int Column;
        const char* Value;  // nullptr: the row is deleted
        bool InTransaction;
        bool EarlierChange; // the user's transaction already holds a change
        const char* Message;
    } cases[] = {
        {"edit", "parent", 1, "edited", false, false, edited},
        {"key edit", "parent", 0, "5", false, false, edited}, // the new key comes back by RETURNING
        {"delete", "parent", 0, nullptr, false, false, deleted},
        {"edit in a transaction", "parent", 1, "edited", true, true, edited},
        {"delete in a transaction", "parent", 0, nullptr, true, true, deleted},
        {"refused edit", "spare", 1, "refused", false, false, refused},
        {"refused edit in a transaction", "spare", 1, "refused", true, true, refused},
        {"refused edit first in a transaction", "spare", 1, "refused", true, false, refused},
    };
    for (const auto& c : cases) {
        // A key names one row of a SQLite table: only the refused statement is made there.
        if (IsSqlite() && QLatin1String(c.Note) == QLatin1String("parent"))
            continue;
        SCOPED_TRACE(c.Label);
        const QString select = QString("SELECT k, note FROM %1 ORDER BY k").arg(table);
        // The change is the first statement of the user's transaction: everything it needs is
        // read before the transaction begins.
        const bool first = c.InTransaction && !c.EarlierChange;
        if (first) {
            Open(select);
            ASSERT_TRUE(m_view->CanModify());
        }
        const QStringList original = rows();
        if (c.InTransaction) {
            m_connection->BeginTrans();
            if (c.EarlierChange)
                m_connection->Execute(QString("INSERT INTO %1 VALUES (1)").arg(userTable));
        }
        if (!first)
            Open(select, TAdoCursorLocation::Server);
        const QStringList before = first ? original : rows();
        const qint64 row = RowOfNote(c.Note);
        ASSERT_GE(row, 0);
        m_view->SetCurrentRow(row);
        const QString error = ErrorOf([&] {
            if (!c.Value) {
                m_view->Delete();
                return;
            }
            m_view->SetFieldValue(c.Column, QString::fromLatin1(c.Value));
            m_view->Post();
        });
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.Message), Qt::CaseInsensitive)) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("すべてに適用"))) << error.toStdString();
        m_view->Cancel();
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(m_connection->InTransaction(), c.InTransaction);
        EXPECT_EQ(userRows(), c.EarlierChange ? "1" : "0");
        m_view->Last();
        EXPECT_EQ(m_view->RowCount(), rowCount);

        // The connection goes on: a change of one row lands, within the transaction when one is open.
        m_view->SetCurrentRow(RowOfNote("twin"));
        m_view->SetFieldValue(1, QStringLiteral("twin2"));
        m_view->Post();
        EXPECT_EQ(rows(), WithNote(before, "twin", "twin2"));
        if (c.InTransaction) {
            m_view->Delete();
            EXPECT_EQ(rows(), Without(before, "twin"));
            m_connection->RollbackTrans();
            EXPECT_EQ(userRows(), "0");
        } else {
            const auto other = Connect();
            EXPECT_EQ(rows(other.get()), WithNote(original, "twin", "twin2"));
            m_view->SetFieldValue(1, QStringLiteral("twin"));
            m_view->Post();
        }
        EXPECT_EQ(rows(), original);
    }
}

ADO_ALL_ENGINES(AdoRecordViewKeysTest);
