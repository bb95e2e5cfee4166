// SQLite through its ODBC driver gives every value as native SQLite gives it, whatever the
// column's declared type: values that do not fit the type are neither lost nor changed.
#include "TestEnv.h"
#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoDataSet.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Holds a whole result as text so that two reads can be compared row by row. Each cell carries the
// variant's type name, its value and the data set's own display text, so a difference in any one
// of the three shows up as a mismatch.
struct TRead {
    QStringList Fields;
    QList<QStringList> Rows; // each cell as "NULL" or "<type name>:<value>|<text>"
};

// Opens its own connection and data set on each call, so the native read and the ODBC read share
// no state. Every field name and every row the cursor yields are collected at the given cursor
// location.
TRead ReadAll(const QString& connectionString, const QString& sql, TAdoCursorLocation location)
{
    TAdoConnection connection;
    connection.SetConnectionString(connectionString);
    connection.Open();
    TAdoDataSet dataSet;
    dataSet.SetConnection(&connection);
    dataSet.SetCursorLocation(location);
    dataSet.SetCommandText(sql);
    dataSet.Open();
    TRead read;
    for (int c = 0; c < dataSet.FieldCount(); ++c)
        read.Fields << dataSet.FieldDefs()[size_t(c)].Name;
    // Rows are asked for one at a time, and the loop ends at the first row `EnsureFetched` cannot
    // supply. The row count is therefore whatever the cursor delivers, with no count asked for up
    // front.
    for (qint64 row = 0; dataSet.EnsureFetched(row); ++row) {
        QStringList cells;
        for (int c = 0; c < dataSet.FieldCount(); ++c) {
            // Null is tested before `ValueAt`, so a null cell reads "NULL" and stays apart from
            // empty text. Row 3 stores '' in every column except the key and the BLOB.
            if (dataSet.IsNullAt(row, c)) {
                cells << "NULL";
                continue;
            }
            const QVariant value = dataSet.ValueAt(row, c);
            // Doubles are printed with 17 significant digits, which tells any two different
            // doubles apart. A value whose last bit changed on the way through the driver then
            // fails the comparison.
            const QString shown = value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 17)
                                                                      : value.toString();
            cells << QString("%1:%2|%3").arg(value.typeName(), shown, dataSet.TextAt(row, c));
        }
        read.Rows << cells;
    }
    return read;
}

TEST(AdoSqliteOdbcValues, ValuesThatDoNotFitTheDeclaredTypeComeAsNativeSqliteGivesThem)
{
    const QString file = TestEnv::NewTempDir() + "/mixed.sqlite";
    sqlite3* db = nullptr;
    // The file is written with the sqlite3 library itself, so each value is stored under SQLite's
    // own affinity rules. For example, 'abc' in an INTEGER column stays text, and 1e300 * 1e10
    // overflows to infinity.
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    const char* sql =
        "CREATE TABLE t (n INTEGER, i INTEGER, r REAL, d DATE, ts TIMESTAMP, tm TIME, b BOOLEAN, x BLOB);"
        "INSERT INTO t VALUES (1, 'abc', 'xyz', '2024-13-45', '2024-02-30 25:61:00', '99:99:99', 'maybe', NULL);"
        "INSERT INTO t VALUES (2, '12abc', '1.5x', 'hello', '2024-01-05 10:20:30.123', '10:20:30.5', 'yes', x'00');"
        "INSERT INTO t VALUES (3, '', '', '', '', '', '', NULL);"
        "INSERT INTO t VALUES (4, 1.5, 1e20, 20240105, '2024-01-05T10:20:30', '10:20', 2, NULL);"
        "INSERT INTO t VALUES (5, 9223372036854775807, 0.5, '2024-01-05', 1.5, 3, 0, NULL);"
        "INSERT INTO t VALUES (6, -9223372036854775808, 1e300 * 1e10, '2024-1-5', '2024-01-05', 'x', 1, NULL);"
        "INSERT INTO t VALUES (7, 'あ𠮷', -1e300 * 1e10, 'あ', 'Inf', '-0', 'true', NULL);"
        "INSERT INTO t VALUES (8, printf('%.100c', 'w'), 3, NULL, printf('%.60c', 'y'), NULL, NULL, NULL);"
        "INSERT INTO t VALUES (9, 42, 99999999999999999999, '0x10', '007', ' 5', 'nan', NULL);";
    // SQLite's error message is appended so that a failed script shows its reason.
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);

    const QString native = "Provider=SQLite;Data Source=" + file;
    const QString odbc = TestEnv::SqliteOdbcConnectionStringFor(file);
    // Rows in blocks, and (a BLOB in the result) value by value.
    for (const QString& query : {QString("SELECT n, i, r, d, ts, tm, b FROM t ORDER BY n"),
                                 QString("SELECT * FROM t ORDER BY n")}) {
        // For each query and each cursor location, the native read at that same location is the
        // expected result.
        for (const TAdoCursorLocation location : {TAdoCursorLocation::Client, TAdoCursorLocation::Server}) {
            const TRead expected = ReadAll(native, query, location);
            const TRead read = ReadAll(odbc, query, location);
            EXPECT_EQ(read.Fields, expected.Fields);
            // Nine rows, one per INSERT. The assertion stops the test before row-by-row
            // comparisons of a result that has lost or gained rows.
            ASSERT_EQ(read.Rows.size(), 9) << query.toStdString();
            // Each row is joined into one string so a mismatch prints the whole row. `value(row)`
            // yields an empty list, not an out-of-range access, if the native read is shorter.
            for (int row = 0; row < read.Rows.size(); ++row)
                EXPECT_EQ(read.Rows[row].join("  ").toStdString(), expected.Rows.value(row).join("  ").toStdString())
                    << query.toStdString();
        }
    }
}

} // namespace
