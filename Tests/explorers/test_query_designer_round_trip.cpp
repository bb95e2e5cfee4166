// What the designer reads it either keeps in meaning or refuses, never alters: each text is
// read into a design and written again; the written text is compared with the expected one and
// both run against one SQLite database with the same rows as the result. Refused texts name
// the construct under the token error.
#include "Common/VgError.h"
#include "SqliteFiles.h"
#include "explorers/QueryDesignerLanguage.h"
#include "explorers/QueryDesignerSql.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const TQdNameWriter SqliteNames{QStringLiteral("SQLite")};

QStringList FieldsOf(const TQdObjectName&)
{
    return {};
}

// One line, blanks collapsed, without a final ";".
QString Normalised(const QString& sql)
{
    QString text = sql.simplified();
    if (text.endsWith(u';'))
        text.chop(1);
    return text.trimmed();
}

// Every row, its columns joined by "|", in the order SQLite gives them; an error as one row.
QStringList Rows(const QString& path, const QString& sql)
{
    QStringList rows;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        rows << QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
        QStringList values;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
            values << (text ? QString::fromUtf8(text) : QStringLiteral("NULL"));
        }
        rows << values.join(u'|');
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

class QueryDesignerRoundTrip : public testing::Test {
protected:
    static void SetUpTestSuite() { RegisterQueryDesignerLanguage(); }
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("designer.db"));
        SqliteFiles::ExecSqlite(m_path, QStringLiteral(
            "CREATE TABLE staff (id INTEGER PRIMARY KEY, name TEXT, dept_id INTEGER, score INTEGER);"
            "INSERT INTO staff VALUES (1, 'Aoki', 1, 70), (2, 'Baba', 1, 85), (3, 'Chiba', 2, 60),"
            " (4, 'Doi', NULL, 90), (5, 'Endo', 3, 85), (6, 'SELECT', 2, 75);"
            "CREATE TABLE dept (id INTEGER PRIMARY KEY, name TEXT);"
            "INSERT INTO dept VALUES (1, '営業'), (2, '開発'), (4, '総務');"
            "CREATE TABLE \"Order Lines\" (\"select\" TEXT, qty INTEGER);"
            "INSERT INTO \"Order Lines\" VALUES ('a', 1), ('b', 2), ('c', 3);"));
    }

    QTemporaryDir m_dir;
    QString m_path;
};

TQdQuery Read(const QString& sql)
{
    return ReadDesignedSQL(sql, FieldsOf, SqliteNames);
}

// Texts the design holds: written again as expected, with the same rows (in the same order
// where the text sorts them, else as the same set), and read once more into the same text.
TEST_F(QueryDesignerRoundTrip, KeptTextsGiveTheSameRows)
{
    const struct {
        const char* sql;
        const char* written;   // normalised
    } cases[] = {
        {"SELECT name FROM staff", "SELECT name FROM staff"},
        {"SELECT name FROM staff;", "SELECT name FROM staff"},
        {"select name from staff ; -- done\n;", "SELECT name FROM staff"},
        {"SELECT DISTINCT score FROM staff", "SELECT DISTINCT score FROM staff"},
        {"SELECT ALL score FROM staff", "SELECT score FROM staff"},
        {"SELECT *, name FROM staff", "SELECT *, name FROM staff"},
        {"SELECT * FROM staff WHERE score > 80", "SELECT * FROM staff WHERE score > 80"},
        // A word after an operator belongs to the expression; after an operand it is an alias.
        {"SELECT score - 1, name IS NULL, score * 2 doubled, 'x' mark FROM staff",
         "SELECT score - 1, name IS NULL, score * 2 AS doubled, 'x' AS mark FROM staff"},
        {"SELECT dept_id, COUNT(*) AS n FROM staff GROUP BY dept_id HAVING COUNT(*) > 1",
         "SELECT dept_id, COUNT(*) AS n FROM staff GROUP BY dept_id HAVING COUNT(*) > 1"},
        {"SELECT dept_id, MAX(score) FROM staff WHERE score > 60 GROUP BY dept_id HAVING MAX(score) >= 85 AND COUNT(*) > 1",
         "SELECT dept_id, MAX(score) FROM staff WHERE score > 60 GROUP BY dept_id HAVING MAX(score) >= 85 AND COUNT(*) > 1"},
        {"SELECT s.name, d.name AS dept FROM staff s LEFT JOIN dept d ON d.id = s.dept_id ORDER BY s.id",
         "SELECT s.name, d.name AS dept FROM staff AS s LEFT OUTER JOIN dept AS d ON d.id = s.dept_id ORDER BY s.id"},
        {"SELECT s.name FROM staff s JOIN dept d ON d.id = s.dept_id AND d.name <> '総務' ORDER BY 1",
         "SELECT s.name FROM staff AS s INNER JOIN dept AS d ON d.id = s.dept_id AND d.name <> '総務' ORDER BY 1"},
        // Inner joins may be written in another order: they mean the same in any.
        {"SELECT s.name, d2.name FROM staff s CROSS JOIN dept d2 JOIN dept d ON d.id = s.dept_id",
         "SELECT s.name, d2.name FROM staff AS s INNER JOIN dept AS d ON d.id = s.dept_id CROSS JOIN dept AS d2"},
        {"SELECT \"select\", qty AS \"数量\" FROM \"Order Lines\" WHERE qty > 1",
         "SELECT \"select\", qty AS \"数量\" FROM \"Order Lines\" WHERE qty > 1"},
        {"SELECT name FROM staff WHERE name <> 'UNION SELECT; LIMIT 1' AND name LIKE '%o%'",
         "SELECT name FROM staff WHERE name <> 'UNION SELECT; LIMIT 1' AND name LIKE '%o%'"},
        {"SELECT name FROM staff WHERE name = 'SELECT' OR dept_id IS NULL",
         "SELECT name FROM staff WHERE name = 'SELECT' OR dept_id IS NULL"},
        {"SELECT /* cols */ name, -- the name\n score FROM staff /* src */ WHERE score > 60 -- only some\n"
         "ORDER BY score DESC, name",
         "SELECT name, score FROM staff WHERE score > 60 ORDER BY score DESC, name"},
        {"SELECT /* name */ name || '!' AS n, score /* pts */ + 1 AS s1, score -- x\n + 2 AS s2 FROM staff",
         "SELECT name || '!' AS n, score /* pts */ + 1 AS s1, score -- x + 2 AS s2 FROM staff"},
        {"SELECT name, ROW_NUMBER() OVER (PARTITION BY dept_id ORDER BY score DESC, id) AS rn FROM staff ORDER BY id",
         "SELECT name, ROW_NUMBER() OVER (PARTITION BY dept_id ORDER BY score DESC, id) AS rn FROM staff ORDER BY id"},
        {"SELECT name, CASE WHEN score >= 80 AND dept_id = 1 THEN 'A' ELSE 'B' END grade FROM staff "
         "WHERE CASE WHEN score > 80 AND id > 1 THEN 1 ELSE 0 END = 0 AND name <> 'Aoki'",
         "SELECT name, CASE WHEN score >= 80 AND dept_id = 1 THEN 'A' ELSE 'B' END AS grade FROM staff "
         "WHERE name <> 'Aoki' AND CASE WHEN score > 80 AND id > 1 THEN 1 ELSE 0 END = 0"},
        {"SELECT name FROM staff WHERE (score > 80 AND dept_id = 1) OR name = 'Doi'",
         "SELECT name FROM staff WHERE (score > 80 AND dept_id = 1) OR name = 'Doi'"},
        {"SELECT name FROM staff WHERE (score) > (80) OR (id) = (1)",
         "SELECT name FROM staff WHERE (score) > (80) OR (id) = (1)"},
        {"SELECT name FROM staff WHERE score BETWEEN 60 AND 80 AND dept_id = 2",
         "SELECT name FROM staff WHERE score BETWEEN 60 AND 80 AND dept_id = 2"},
        // Sorting again by one expression changes nothing.
        {"SELECT name FROM staff ORDER BY score DESC, score, id", "SELECT name FROM staff ORDER BY score DESC, id"},
        {"SELECT d.name, COUNT(s.id) FROM dept d LEFT JOIN staff s ON s.dept_id = d.id GROUP BY d.name",
         "SELECT d.name, COUNT(s.id) FROM dept AS d LEFT OUTER JOIN staff AS s ON s.dept_id = d.id GROUP BY d.name"},
    };
    for (const auto& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        QString written;
        try {
            written = WriteDesignedSQL(Read(sql), SqliteNames);
        } catch (const EVgError& error) {
            ADD_FAILURE() << c.sql << "\n" << error.message().toStdString();
            continue;
        }
        EXPECT_EQ(Normalised(written).toStdString(), c.written) << c.sql;
        EXPECT_EQ(WriteDesignedSQL(Read(written), SqliteNames), written) << c.sql;
        QStringList before = Rows(m_path, sql);
        QStringList after = Rows(m_path, written);
        ASSERT_FALSE(before.isEmpty()) << c.sql;
        if (!sql.contains(QStringLiteral("ORDER BY"), Qt::CaseInsensitive)) {
            before.sort();
            after.sort();
        }
        EXPECT_EQ(after, before) << c.sql << "\n" << written.toStdString();
    }
}

// Texts the design has no place for: refused at the token, with the construct named.
TEST_F(QueryDesignerRoundTrip, OtherTextsAreRefusedNamingTheConstruct)
{
    const struct {
        const char* sql;
        const char* token;       // the first line of the message
        const char* construct;   // named on the second line
    } cases[] = {
        {"SELECT TOP 5 a FROM t", "\"TOP\" 行 1, 列 8", "TOP（行数の制限）"},
        {"SELECT DISTINCT TOP 5 a FROM t", "\"TOP\"", "TOP（行数の制限）"},
        {"SELECT a FROM t ORDER BY a LIMIT 5 OFFSET 2", "\"LIMIT\" 行 1, 列 28", "LIMIT（行数の制限）"},
        {"SELECT a FROM t OFFSET 2 ROWS", "\"OFFSET\"", "OFFSET（行数の制限）"},
        {"SELECT a FROM t ORDER BY a\nFETCH FIRST 3 ROWS ONLY", "\"FETCH\" 行 2, 列 1", "FETCH（行数の制限）"},
        {"SELECT a FROM t UNION SELECT b FROM u", "\"UNION\" 行 1, 列 17", "UNION（問い合わせの結合）"},
        {"SELECT a FROM t UNION ALL SELECT b FROM u", "\"UNION\"", "UNION（問い合わせの結合）"},
        {"SELECT a FROM t WHERE a > 1 INTERSECT SELECT b FROM u", "\"INTERSECT\"", "INTERSECT（問い合わせの結合）"},
        {"SELECT a FROM t except SELECT b FROM u", "\"except\"", "EXCEPT（問い合わせの結合）"},
        {"SELECT a FROM t; DELETE FROM t", "\"DELETE\" 行 1, 列 18", "複数の文"},
        {"SELECT a FROM t;\nSELECT b FROM u;", "\"SELECT\" 行 2, 列 1", "複数の文"},
        {"DELETE FROM t", "\"DELETE\" 行 1, 列 1", "SELECT 文以外の文"},
        {"WITH x AS (SELECT 1) SELECT * FROM x", "\"WITH\" 行 1, 列 1", "WITH 句（共通テーブル式）"},
        {"SELECT a, (SELECT COUNT(*) FROM u) FROM t", "\"SELECT\" 行 1, 列 12", "副問い合わせ"},
        {"SELECT a FROM t WHERE a IN (SELECT b FROM u)", "\"SELECT\"", "副問い合わせ"},
        {"SELECT a FROM t WHERE EXISTS (SELECT 1)", "\"SELECT\" 行 1, 列 31", "副問い合わせ"},
        {"SELECT *\nFROM (SELECT 1) q", "\"SELECT\" 行 2, 列 7", "派生テーブル"},
        {"SELECT * FROM t JOIN (SELECT b FROM u) q ON q.b = t.a", "\"SELECT\"", "派生テーブル"},
        {"SELECT DISTINCT ON (a) a, b FROM t", "\"DISTINCT\"", "DISTINCT ON"},
        {"SELECT a FROM t ORDER BY a DESC NULLS LAST", "\"NULLS\"", "NULLS FIRST / NULLS LAST"},
        {"SELECT a FROM t NATURAL JOIN u", "\"NATURAL\"", "NATURAL JOIN"},
        {"SELECT a FROM t JOIN u USING (id)", "\"USING\"", "USING"},
        {"SELECT a INTO b FROM t", "\"INTO\"", "INTO 句"},
        {"SELECT a FROM t FOR UPDATE", "\"FOR\"", "FOR 句"},
        {"SELECT RANK() OVER w FROM t WINDOW w AS (ORDER BY a)", "\"WINDOW\"", "WINDOW 句"},
        {"SELECT [a b] FROM t", "\"[a\"", "角括弧"},
        {"SELECT a FROM t WHERE NOT (a = 1 OR b = 2)", "\"NOT\"", "比較の形でない条件"},
        {"SELECT a FROM t WHERE (a = 1 OR b = 2) AND c = 3", "\"(\"", "比較の形でない条件"},
        // The design keeps criteria in grid rows and would move these between WHERE and HAVING.
        {"SELECT COUNT(*) FROM t HAVING COUNT(*) > 1", "\"COUNT\"", "GROUP BY のない HAVING"},
        {"SELECT a, COUNT(*) FROM t GROUP BY a HAVING a > 1", "\"a\"", "HAVING の条件"},
        {"SELECT a FROM t WHERE max(a, b) > 1 GROUP BY a", "\"max\"", "WHERE の条件"},
        {"SELECT a FROM t GROUP BY a HAVING COUNT(*) > 1 OR MAX(b) > 2", "\"OR\"", "HAVING の OR"},
        // Written in its own order, an outer join after a cross join would mean another thing.
        {"SELECT * FROM t CROSS JOIN u RIGHT JOIN v ON v.a = t.a", "\"FROM\"", "外部結合"},
    };
    for (const auto& c : cases) {
        try {
            Read(QString::fromUtf8(c.sql));
            ADD_FAILURE() << "read: " << c.sql;
        } catch (const EVgError& error) {
            const QStringList lines = error.message().split(u'\n');
            ASSERT_EQ(lines.size(), 2) << c.sql << "\n" << error.message().toStdString();
            EXPECT_TRUE(lines[0].startsWith(QStringLiteral("不正なトークン ") + QString::fromUtf8(c.token)))
                << c.sql << "\n" << lines[0].toStdString();
            EXPECT_TRUE(lines[1].contains(QString::fromUtf8(c.construct))) << c.sql << "\n" << lines[1].toStdString();
        }
    }
}

// Names written without quotes are what the server stores: PostgreSQL folds them to lower
// case, so they are written so (or quoted as they were) and still name the same things.
TEST_F(QueryDesignerRoundTrip, UnquotedNamesAreTakenAsTheServerFoldsThem)
{
    const TQdNameWriter postgres{QStringLiteral("PostgreSQL")};
    const TQdQuery query = ReadDesignedSQL(
        "SELECT S.Name AS Total, \"S\".x AS \"Mixed\" FROM Sales.Staff AS S JOIN Dept D ON D.ID = S.Dept_ID, \"Other\" \"S\"",
        FieldsOf, postgres);
    EXPECT_EQ(Normalised(WriteDesignedSQL(query, postgres)),
              "SELECT S.Name AS total, \"S\".x AS \"Mixed\" FROM sales.staff AS s INNER JOIN dept AS d ON d.id = s.dept_id "
              "CROSS JOIN \"Other\" AS \"S\"");
}

} // namespace
