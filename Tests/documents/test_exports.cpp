// CSV and INSERT-script exports: value rules, the row loop (progress, cancel, failures) and the
// three windows on every engine, checked byte for byte.
#include "ConnectedWindowTest.h"

#include "Common/Cp932Codec.h"
#include "Common/VgError.h"
#include "core/AppOption.h"
#include "documents/CsvOptionsGroup.h"
#include "documents/ExportProgress.h"
#include "documents/ExportRows.h"
#include "documents/ExportToCsvFormM.h"
#include "documents/ExportWriters.h"
#include "documents/FileNameEdit.h"
#include "documents/SaveToCsvDialogM.h"
#include "documents/SaveToSQLDialogM.h"
#include "platform/ado/AdoRecordView.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTimer>
#include <csignal>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// Returns the marker "<missing>" when the file cannot be opened, so a missing file never matches
// an expected empty file, such as the empty script expected after the "A = 2" filter.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE here only returns from this helper on failure; the calling test records the failure
// but goes on running.
void WriteText(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Rows held in memory: text values (a null QVariant is NULL), all of one field class.
class ListRows : public TExportRows {
public:
    // Columns are named c0, c1, … and all share one field type, so a single class of quoting
    // applies to the whole row.
    ListRows(int columns, qint64 rows, TAdoFieldType type = TAdoFieldType::WideString)
        : m_rows(rows)
    {
        for (int c = 0; c < columns; ++c) {
            TAdoFieldDef def;
            def.Name = QStringLiteral("c%1").arg(c);
            def.DataType = type;
            m_defs.push_back(def);
        }
    }
    int FieldCount() const override { return int(m_defs.size()); }
    const TAdoFieldDef& FieldDef(int column) const override { return m_defs[size_t(column)]; }
    // m_row starts at -1, so the first call moves to row 0. With 3 rows the calls reach rows 0, 1
    // and 2 and the fourth returns false; with 0 rows the first call already returns false. OnRow
    // runs after the move, with the new row index.
    bool Next() override
    {
        if (m_row + 1 >= m_rows)
            return false;
        ++m_row;
        if (OnRow)
            OnRow(m_row);
        return true;
    }
    bool IsNull(int) const override { return false; }
    bool IsUnreadable(int) const override { return false; }
    QString Text(int column) const override { return QStringLiteral("r%1c%2").arg(m_row).arg(column); }
    QByteArray Bytes(int column) const override { return Text(column).toUtf8(); }
    QVariant Value(int column) const override { return Text(column); }
    TExactValue Exact(int column) const override { return TExactValue::FromVariant(Value(column)); }
    // Reports the full row count up front, which gives the progress bar a known maximum.
    qint64 KnownRowCount() const override { return m_rows; }
    std::function<void(qint64)> OnRow;

private:
    std::vector<TAdoFieldDef> m_defs;
    qint64 m_rows;
    qint64 m_row = -1;
};

// Each case gives the text, whether it is null, whether its field class is quoted, and the exact
// CSV text expected.
TEST(ExportValueText, CsvAndSqlValuesByClass)
{
    struct CsvCase {
        QString text;
        bool isNull;
        bool quoteClass;
        QString expected;
    };
    const CsvCase csv[] = {
        {"plain", false, false, "plain"},
        {"plain", false, true, "\"plain\""},
        // NULL is nothing and the empty text "", whatever the class.
        {"", true, true, ""},
        {"", true, false, ""},
        {"", false, true, "\"\""},
        {"", false, false, "\"\""},
        // Separators, quotes and line breaks quote a value of any class; the breaks stay.
        {"a,b", false, false, "\"a,b\""},
        {"say \"hi\"\r\nthere", false, true, "\"say \"\"hi\"\"\r\nthere\""},
        {"lone\nLF", false, false, "\"lone\nLF\""},
        {"lone\rCR", false, false, "\"lone\rCR\""},
        {"1); DROP TABLE t; --", false, false, "1); DROP TABLE t; --"},
    };
    // The streamed text is the value itself, so a failing case names its input.
    for (const CsvCase& c : csv)
        EXPECT_EQ(CsvTextValue(c.text, c.isNull, c.quoteClass), c.expected) << c.text.toStdString();
    // Bytes as "\x" and hexadecimal digits, read back as the same bytes; any other text is no
    // such value.
    struct BinaryCase {
        QByteArray bytes;
        QByteArray text;
    };
    // The first case covers zero, 0xFF, a quote, CR, LF, a double quote and a comma, all written
    // as lowercase hex. Empty bytes still give the bare "\x" prefix. Each form must read back to
    // the same bytes.
    for (const BinaryCase& c : {BinaryCase{QByteArray("\x00\xFF\x27\r\n\x22,", 7), "\\x00ff270d0a222c"},
                                BinaryCase{QByteArray(""), "\\x"}}) {
        QByteArray line = "a,";
        AppendCsvBinaryValue(line, c.bytes);
        EXPECT_EQ(line, "a," + c.text);
        EXPECT_EQ(CsvBinaryFieldBytes(QString::fromLatin1(c.text)), c.bytes) << c.text.toStdString();
    }
    // Mixed-case hex digits are accepted on reading, even though writing produces lowercase.
    EXPECT_EQ(CsvBinaryFieldBytes(u"\\x0A1b"), QByteArray("\x0A\x1B", 2));
    // These are refused: no prefix, an odd number of digits, a non-hex digit, an uppercase X, and
    // a leading or trailing space.
    for (const char* text : {"x00", "\\x0", "\\x0g", "\\X00", " \\x00", "\\x00 "})
        EXPECT_FALSE(CsvBinaryFieldBytes(QString::fromLatin1(text))) << text;
    // A header name is always quoted, with inner quotes doubled.
    EXPECT_EQ(CsvHeaderName("a\"b"), "\"a\"\"b\"");

    EXPECT_EQ(SqlTextLiteral("it's\r\nx"), "'it''s\r\nx'");
    EXPECT_EQ(SqlTextLiteral("1); DROP TABLE t; --"), "'1); DROP TABLE t; --'");
    const QByteArray bytes("\x01\xAB", 2);
    // The same two bytes get a different literal for each engine name, with uppercase hex digits
    // in all three.
    EXPECT_EQ(SqlBinaryLiteral(bytes, "PostgreSQL"), "'\\x01AB'");
    EXPECT_EQ(SqlBinaryLiteral(bytes, "Microsoft SQL Server"), "0x01AB");
    EXPECT_EQ(SqlBinaryLiteral(bytes, "SQLite"), "X'01AB'");
    // On PostgreSQL a name is left bare only when it is plain lowercase: a space or an uppercase
    // letter makes it quoted. SQLite keeps "Name" bare.
    EXPECT_EQ(SqlColumnName("first name", "PostgreSQL"), "\"first name\"");
    EXPECT_EQ(SqlColumnName("a_1", "PostgreSQL"), "a_1");
    EXPECT_EQ(SqlColumnName("Name", "PostgreSQL"), "\"Name\"");
    EXPECT_EQ(SqlColumnName("Name", "SQLite"), "Name");
}

TEST(ExportValueText, ExactFormsAndTheLiteralsEachServerReadsBack)
{
    // Wraps a double through FromVariant, the same path a fetched value takes.
    const auto real = [](double value) { return TExactValue::FromVariant(value); };
    // Builds a timestamp at midnight with only the microseconds varying. 0 prints no fraction,
    // 250000 prints three digits (.250), 123456 prints six.
    const auto stamp = [](int micro) {
        TExactValue value;
        value.Kind = TExactValue::TKind::DateTime;
        value.Year = 2023, value.Month = 12, value.Day = 31, value.Microsecond = micro;
        return value;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        TExactValue value;
        QString text;
        QString sqlite;
        QString postgres;
    };
    // Each case gives the exact text (CSV) and the SQLite and PostgreSQL literals. Values with no
    // numeric literal, namely -0, the infinities and NaN, become quoted strings on PostgreSQL. On
    // SQLite the infinities become ±9e999 and NaN becomes NULL.
    const Case cases[] = {
        {real(0.30000000000000004), "0.30000000000000004", "0.30000000000000004", "0.30000000000000004"},
        // A whole double keeps a point in SQL; the exact text (CSV, workbooks) stays shortest.
        {real(9007199254740992.0), "9007199254740992", "9007199254740992.0", "9007199254740992.0"},
        {real(1.0), "1", "1.0", "1.0"},
        {real(-5.0), "-5", "-5.0", "-5.0"},
        {real(1e20), "1e+20", "1e+20", "1e+20"},
        {real(1e21), "1e+21", "1e+21", "1e+21"},
        {real(-0.0), "-0", "-0.0", "'-0'"},
        {real(0.0), "0", "0.0", "0.0"},
        {real(inf), "Infinity", "9e999", "'Infinity'"},
        {real(-inf), "-Infinity", "-9e999", "'-Infinity'"},
        {real(nan), "NaN", "NULL", "'NaN'"},
        {TExactValue::FromVariant(qint64(9007199254740993)), "9007199254740993", "9007199254740993", "9007199254740993"},
        {TExactValue::FromVariant(true), "True", "True", "True"},
        {TExactValue::FromVariant(QString("0); DROP TABLE t; --")), "0); DROP TABLE t; --", "'0); DROP TABLE t; --'",
         "'0); DROP TABLE t; --'"},
        {stamp(0), "2023-12-31 00:00:00", "'2023-12-31 00:00:00'", "'2023-12-31 00:00:00'"},
        {stamp(250000), "2023-12-31 00:00:00.250", "'2023-12-31 00:00:00.250'", "'2023-12-31 00:00:00.250'"},
        {stamp(123456), "2023-12-31 00:00:00.123456", "'2023-12-31 00:00:00.123456'", "'2023-12-31 00:00:00.123456'"},
        {TExactValue::FromVariant(QDate(2024, 1, 5)), "2024-01-05", "'2024-01-05'", "'2024-01-05'"},
        {TExactValue::FromVariant(QTime(9, 5, 7)), "09:05:07", "'09:05:07'", "'09:05:07'"},
        {TExactValue(), "", "NULL", "NULL"},
    };
    // All three forms are checked for every case, so one change to a shared formatter shows up
    // across every kind of value.
    for (const Case& c : cases) {
        EXPECT_EQ(ExactText(c.value), c.text);
        EXPECT_EQ(SqlExactLiteral(c.value, "SQLite"), c.sqlite) << c.text.toStdString();
        EXPECT_EQ(SqlExactLiteral(c.value, "PostgreSQL"), c.postgres) << c.text.toStdString();
    }
}

TEST(ExportRowLoop, ProgressLimitsFollowTheRowsAndTheLastPositionIsExact)
{
    struct Case {
        qint64 rows;
        int perStep;
        int maximum;
    };
    // The bar's maximum is rows divided by rows per step, rounded down: 25/10 gives 2, 9/10 gives
    // 0, and 25/1 gives 25. After Finish the value sits at that maximum, and the label names the
    // exact final row count.
    for (const Case c : {Case{25, 10, 2}, Case{9, 10, 0}, Case{25, 1, 25}}) {
        TExportProgress progress(nullptr, "p", c.rows, c.perStep);
        // BeforeRow returns true only when the run should stop; without a cancel it must stay
        // false for every row.
        for (qint64 done = 0; done < c.rows; ++done)
            EXPECT_FALSE(progress.BeforeRow(done));
        progress.Finish(c.rows);
        EXPECT_EQ(progress.Dialog()->maximum(), c.maximum) << c.rows;
        EXPECT_EQ(progress.Dialog()->value(), c.maximum) << c.rows;
        EXPECT_EQ(progress.Dialog()->labelText(), QStringLiteral("%1行目を出力中...").arg(c.rows));
    }
    // An unknown row count (-1) gives a maximum of 0, which Qt's progress dialog shows as a busy
    // indicator.
    TExportProgress unknown(nullptr, "p", -1, 1);
    EXPECT_EQ(unknown.Dialog()->maximum(), 0); // a busy bar
}

TEST(ExportRowLoop, CancelKeepsTheRowsWrittenAndStopsAtOnce)
{
    const QString dir = TestEnv::NewTempDir();
    // A cancelAt of 0 cancels before the first row. A cancelAt of 5 cancels while row 4 is
    // fetched. That row is still written, so the outcome counts 5 rows, r0 through r4, and nothing
    // after them.
    for (const qint64 cancelAt : {qint64(0), qint64(5)}) {
        ListRows rows(2, 1000);
        TExportProgress progress(nullptr, "p", 1000, 1);
        if (cancelAt == 0)
            progress.Dialog()->cancel();
        else
            rows.OnRow = [&](qint64 row) {
                if (row + 1 == cancelAt)
                    progress.Dialog()->cancel();
            };
        const QString path = dir + QStringLiteral("/cancel%1.csv").arg(cancelAt);
        // The header is on, so the file starts with the quoted column names even when no row is
        // written.
        const TExportOutcome outcome = WriteCsvFile(rows, path, true, TCsvQuoting(), &progress);
        EXPECT_TRUE(outcome.Cancelled);
        EXPECT_EQ(outcome.Rows, cancelAt);
        QByteArray expected = "\"c0\",\"c1\"\r\n";
        for (qint64 r = 0; r < cancelAt; ++r)
            expected += QStringLiteral("\"r%1c0\",\"r%1c1\"\r\n").arg(r).toUtf8();
        EXPECT_EQ(ReadAll(path), expected);
    }
}

TEST(ExportRowLoop, CharactersOutsideCp932BecomeAQuestionMarkAndAreCounted)
{
    // A single row whose three values are fixed strings, overriding the generated text.
    struct OneRow : ListRows {
        OneRow() : ListRows(3, 1) {}
        QString Text(int column) const override
        {
            return QStringList{"①㈱髙～ｶﾅ", "𠮷 and 𠮷", "😀"}[column];
        }
    } rows;
    const QString path = TestEnv::NewTempDir() + "/cp932.csv";
    // No progress object is passed, so the row loop must also run without one.
    const TExportOutcome outcome = WriteCsvFile(rows, path, false, TCsvQuoting(), nullptr);
    EXPECT_EQ(ReadAll(path), QByteArray("\"\x87\x40\x87\x8A\xFB\xFC\x81\x60\xB6\xC5\",\"? and ?\",\"?\"\r\n"));
    // The count is of values, not characters: the second value has two unmappable characters and
    // the third has one, which gives 2. The first value maps completely.
    EXPECT_EQ(outcome.UnmappableValues, 2);
}

TEST(ExportFile, UnusableNamesAreRefusedAtOnceAndAFailedWriteKeepsTheOldFile)
{
    const QString dir = TestEnv::NewTempDir();
    const QString fifo = dir + "/fifo.csv";
    // A FIFO gives a path that exists but is not a regular file.
    ASSERT_EQ(mkfifo(fifo.toUtf8().constData(), 0600), 0);
    struct Case {
        QString path;
        QString reason;
    };
    // Cases: an empty name, a folder, a FIFO, a device, and a path inside a folder that does not
    // exist. Only the last one expects no particular reason text.
    for (const Case& c : {Case{"", "ファイル名が指定されていません。"}, Case{dir, "フォルダーです。"},
                          Case{fifo, "通常のファイルではありません。"}, Case{"/dev/null", "通常のファイルではありません。"},
                          Case{dir + "/missing/x.csv", ""}}) {
        ListRows rows(1, 3);
        // Each case must throw before any row is written; reaching FAIL means the name was
        // accepted.
        try {
            WriteCsvFile(rows, c.path, true, TCsvQuoting(), nullptr);
            FAIL() << c.path.toStdString();
        } catch (const EVgError& error) {
            // The message is a fixed prefix, the path and a newline, with the reason on its own
            // line at the end.
            EXPECT_TRUE(error.message().startsWith("ファイルを作成できません: " + c.path + "\n")) << error.message().toStdString();
            if (!c.reason.isEmpty())
                EXPECT_TRUE(error.message().endsWith(c.reason)) << error.message().toStdString();
        }
    }
    // A failed write must not create missing parent folders.
    EXPECT_FALSE(QFileInfo::exists(dir + "/missing"));

    // The disk refuses part-way (a file-size limit, in a child process): an error, and the old
    // file as it was.
    const QString path = dir + "/old.csv";
    WriteText(path, "old contents\r\n");
    // The file-size limit is set in a forked child, so it cannot affect the test process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, going past RLIMIT_FSIZE makes the write fail with an error instead
        // of killing the process.
        signal(SIGXFSZ, SIG_IGN);
        // 64 KiB is far below what 100000 rows of four columns need, so the write fails part-way
        // through.
        rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        ListRows rows(4, 100000);
        try {
            WriteCsvFile(rows, path, true, TCsvQuoting(), nullptr);
        } catch (const EVgError& error) {
            // Exit code 42 means the expected write-failure message. 2 means some other export
            // error, and 1 (below) means no error was thrown.
            _exit(error.message().startsWith("ファイルに書き込めません: " + path) ? 42 : 2);
        }
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42) << status;
    EXPECT_EQ(ReadAll(path), "old contents\r\n");
    // A count of one expects the failed write to leave no extra file beside old.csv.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 1) << QDir(dir).entryList(QDir::Files).join(' ').toStdString();
}

// The three windows on a table of every engine.
class Exports : public ConnectedWindowTest {
protected:
    // Builds a table with integer, text, name-with-space, date, memo and binary columns. Row 1
    // holds the hard values, row 2 holds nulls and an injection-like memo, and rows 3 and 4 exist
    // only to be filtered out and deleted.
    void SetUp() override
    {
        ConnectedWindowTest::SetUp();
        // SetUp returns early when the engine is skipped, leaving table empty.
        if (IsSkipped())
            return;
        table = Table("export");
        // SQLite gets CLOB for the memo column and the others get TEXT. The binary type comes from
        // BlobType for each engine.
        connection->Execute(QStringLiteral("CREATE TABLE %1 (A INTEGER PRIMARY KEY, B VARCHAR(40), C TEXT, "
                                             "\"first name\" VARCHAR(20), D DATE, M %2, X %3)")
                                  .arg(table, IsSqlite() ? "CLOB" : "TEXT", BlobType()));
        TAdoCommand insert;
        insert.SetConnection(connection.get());
        insert.SetCommandText(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?, ?, ?)").arg(table));
        const QVariant null;
        const QList<QVariantList> rows = {
            {1, "first", "it's ①㈱髙～ｶﾅ𠮷", "x", "2024-01-05", "a,b\r\nc", QByteArray("\x00\xFF,", 3)},
            {2, "say \"hi\"", null, null, null, "1); DROP TABLE t; --", null},
            {3, "filtered out", null, null, null, "m", null},
            {4, "deleted", null, null, null, "m", null},
        };
        // One prepared INSERT is reused, with parameters rebound for each row.
        for (const QVariantList& row : rows) {
            insert.SetParameters(row);
            insert.Execute();
        }
    }

    // A table of rows 1..rows: id and t, the id written with leading zeros to `width` digits.
    QString NumberedTextTable(const char* name, const char* textType, int rows, int width)
    {
        // Table names the table, and that name is returned for use in later statements.
        const QString created = Table(name);
        connection->Execute(QStringLiteral("CREATE TABLE %1 (id INTEGER, t %2)").arg(created, QLatin1String(textType)));
        // In the SQLite string, %3 fills the printf precision: a width of 150 gives
        // printf('%.150d', x), which pads x with zeros. PostgreSQL gets the same text from lpad
        // over generate_series.
        connection->Execute(
            IsSqlite() ? QStringLiteral("INSERT INTO %1 WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                        "FROM c WHERE x < %2) SELECT x, printf('%.%3d', x) FROM c")
                             .arg(created).arg(rows).arg(width)
                       : QStringLiteral("INSERT INTO %1 SELECT x, lpad(x::text, %3, '0') FROM generate_series(1, %2) x")
                             .arg(created).arg(rows).arg(width));
        return created;
    }

    // A server-side, forward-only cursor that fetches in blocks of fetchSize rows, so rows already
    // passed are released.
    void OpenForwardOnly(TAdoDataSet& query, int fetchSize)
    {
        query.SetConnection(connection.get());
        query.SetCursorLocation(TAdoCursorLocation::Server);
        query.SetCursorType(TAdoCursorType::ForwardOnly);
        query.SetBackgroundFetchSize(fetchSize);
    }

    // The result as a result pane holds it: rows 1, 2 and 4 pass the filter, 4 is deleted and
    // row 1 has an edit that is not posted yet.
    TAdoRecordView& EditedResult()
    {
        // Row 3 is filtered out, so visible row 2 is A = 4, which is then deleted. Row 0 (A = 1)
        // gets B set to "edited" with no post, so the view is left in an edit state.
        TAdoRecordView& view = ResultView(QStringLiteral("SELECT * FROM %1 ORDER BY A").arg(table));
        view.SetFilter("A <> 3", true);
        view.SetCurrentRow(2);
        view.Delete();
        view.SetCurrentRow(0);
        view.SetFieldValue(1, QStringLiteral("edited"));
        return view;
    }

    // Names as the server keeps them: PostgreSQL folds the unquoted ones.
    QByteArray Header() const
    {
        // The PostgreSQL ODBC engine reports the folded lowercase names; "first name" was created
        // quoted and keeps its case everywhere.
        return GetParam() == AdoEngine::OdbcPostgres ? "\"a\",\"b\",\"c\",\"first name\",\"d\",\"m\",\"x\"\r\n"
                                                     : "\"A\",\"B\",\"C\",\"first name\",\"D\",\"M\",\"X\"\r\n";
    }

    QString table;
};
ADO_ALL_ENGINES(Exports);

TEST_P(Exports, ResultToCsvWritesTheShownRowsByteForByte)
{
    TAdoRecordView& view = EditedResult();
    TSaveToCsvDialog dialog(nullptr);
    const QString path = dir + "/result.csv";
    WriteText(path, "old");
    dialog.SetFileName(path);
    dialog.Bind(&view);
    // The answers are consumed in order: the first for the overwrite question, the second for the
    // run confirmation.
    prompter.AnswerMessage(QMessageBox::Ok); // overwrite
    prompter.AnswerMessage(QMessageBox::Ok); // run
    dialog.ExecuteBitBtnClick();
    // The last message counts one value with characters outside Shift_JIS, namely row 1's C
    // column.
    EXPECT_EQ(prompter.MessageTexts(),
              QStringList({"ファイルが存在します。上書きしますか？", "エクスポートを実行します。よろしいですか？",
                           "エクスポートが完了しました。",
                           "Shift_JISで表せない文字を含む値が1個あり、「?」で出力しました。"}));
    // Rows 3 and 4 are absent, so only the filtered, undeleted rows are written. The pending edit
    // shows as "edited", nulls are empty fields, and the binary value is unquoted hex.
    const QByteArray expected = Header()
                                + "\"1\",\"edited\",\"it's \x87\x40\x87\x8A\xFB\xFC\x81\x60\xB6\xC5?\",\"x\",\"2024-01-05\","
                                  "\"a,b\r\nc\",\\x00ff2c\r\n"
                                "\"2\",\"say \"\"hi\"\"\",,,,1); DROP TABLE t; --,\r\n";
    QByteArray actual = ReadAll(path);
    // The memo column of SQLite is a memo only natively (unquoted); elsewhere it is text.
    if (GetParam() != AdoEngine::NativeSqlite)
        actual.replace("\"1); DROP TABLE t; --\"", "1); DROP TABLE t; --");
    // Compared as escaped text, so that a difference reads in the failure message.
    EXPECT_EQ(actual.toPercentEncoding(" ,\"'();-\r\n"), expected.toPercentEncoding(" ,\"'();-\r\n"));
    // The export must leave the grid's current row and state as they were: back in Browse, with
    // the edit posted.
    EXPECT_EQ(view.CurrentRow(), 0); // the grid's row stays
    EXPECT_EQ(view.State(), TAdoDataSetState::Browse);

    // Options off, no header: quotes only where a value needs them.
    dialog.Options->FirstLineAsSchemaCheckBox->setChecked(false);
    for (QCheckBox* box : {dialog.Options->QuoteStrValuesCheckBox, dialog.Options->QuoteNumValuesCheckBox,
                           dialog.Options->QuoteDateValuesCheckBox})
        box->setChecked(false);
    dialog.WriteCsv(&view, false);
    EXPECT_TRUE(ReadAll(path).startsWith("1,edited,it's ")) << ReadAll(path).toStdString();
    // Either form of row 2's B value is accepted, unquoted or quoted, as long as its inner quotes
    // are doubled.
    EXPECT_TRUE(ReadAll(path).endsWith("\r\n2,say \"\"hi\"\",,,,1); DROP TABLE t; --,\r\n") ||
                ReadAll(path).endsWith("\r\n2,\"say \"\"hi\"\"\",,,,1); DROP TABLE t; --,\r\n"))
        << ReadAll(path).toStdString();
}

TEST_P(Exports, InsertScriptIsExactQuotesEveryTextAndRunsBack)
{
    // A three-column table with one row that has a null and a text holding an apostrophe.
    const QString small = Table("small");
    connection->Execute(QStringLiteral("CREATE TABLE %1 (A INTEGER, B VARCHAR(10), C VARCHAR(10))").arg(small));
    connection->Execute(QStringLiteral("INSERT INTO %1 VALUES (1, NULL, 'it''s')").arg(small));
    TAdoDataSet smallSet;
    smallSet.SetConnection(connection.get());
    smallSet.SetCommandText("SELECT * FROM " + small);
    smallSet.Open();
    TAdoRecordView smallView;
    smallView.SetDataSet(&smallSet);
    TSaveToSqlDialog dialog(nullptr, dbms);
    const QString path = dir + "/small.sql";
    dialog.SetFileName(path);
    dialog.Bind(&smallView);
    // Without a table name, the run stops at a message and no file is created.
    dialog.ExecuteBitBtnClick(); // no table name
    EXPECT_EQ(prompter.MessageTexts(), QStringList{"テーブル名が入力されていません。"});
    EXPECT_FALSE(QFileInfo::exists(path));
    dialog.TableNameEdit->setText("T");
    dialog.WriteInsertScript(&smallView, false);
    // PostgreSQL keeps the names folded: they are written as it has them.
    const QByteArray columns = GetParam() == AdoEngine::OdbcPostgres ? "(a,b,c)" : "(A,B,C)";
    // The whole script is one INSERT with a CRLF ending. NULL stays bare and the apostrophe is
    // doubled.
    EXPECT_EQ(ReadAll(path), "INSERT INTO T " + columns + " VALUES (1,NULL,'it''s');\r\n");
    dialog.WithColumnNameCheckBox->setChecked(false);
    dialog.WriteInsertScript(&smallView, false);
    EXPECT_EQ(ReadAll(path), "INSERT INTO T VALUES (1,NULL,'it''s');\r\n");
    // With no rows passing the filter, the file is still rewritten, as an empty file.
    smallView.SetFilter("A = 2", true);
    dialog.WriteInsertScript(&smallView, false);
    EXPECT_EQ(ReadAll(path), "");

    // Every kind of value, run back into a copy of the table: the copy holds the same values.
    const QString copy = Table("copy");
    // The copy has the same columns as the fixture table, so every kind of value can be inserted
    // back.
    connection->Execute(QStringLiteral("CREATE TABLE %1 (A INTEGER PRIMARY KEY, B VARCHAR(40), C TEXT, "
                                         "\"first name\" VARCHAR(20), D DATE, M %2, X %3)")
                              .arg(copy, IsSqlite() ? "CLOB" : "TEXT", BlobType()));
    TAdoRecordView& view = EditedResult();
    dialog.TableNameEdit->setText(copy);
    dialog.WithColumnNameCheckBox->setChecked(true);
    dialog.WriteInsertScript(&view, false);
    // The script file is CP932, so it is decoded before being searched and run.
    const QString script = DecodeCp932(ReadAll(path));
    EXPECT_TRUE(script.contains(",\"first name\",")) << script.toStdString();
    EXPECT_TRUE(script.contains("'1); DROP TABLE t; --'")) << script.toStdString();
    RunScript(script);
    // Reads the columns as hex bytes, or NULL, so the texts and binary values compare exactly
    // across both tables. D is left out.
    auto rows = [&](const QString& name) {
        TAdoDataSet check;
        check.SetConnection(connection.get());
        check.SetCommandText(QStringLiteral("SELECT A, B, C, \"first name\", M, X FROM %1 ORDER BY A").arg(name));
        check.Open();
        QStringList texts;
        for (check.First(); !check.Eof(); check.Next()) {
            QStringList values;
            for (int c = 0; c < check.FieldCount(); ++c)
                values << (check.Fields(c)->IsNull() ? "NULL" : QString::fromLatin1(check.Fields(c)->AsBytes().toHex()));
            texts << values.join(' ');
        }
        return texts;
    };
    QStringList expected = rows(table); // the pending edit was posted by the export; row 4 is deleted
    ASSERT_EQ(expected.size(), 3);
    // Index 2 is row 4's position after the deletion is applied; that row is not in the exported
    // view.
    expected.removeAt(2); // filtered out
    // 𠮷 cannot be written in CP932: it comes back as "?".
    expected[0].replace(QString::fromLatin1(QString("𠮷").toUtf8().toHex()), "3f");
    EXPECT_EQ(rows(copy), expected);
}

TEST_P(Exports, TableExportRunsTheFilterAsTypedAndFailsWithoutAFile)
{
    // The suggested file name is placed under the default project path.
    ApplicationOption.DefaultProjectPath = dir;
    TExportToCsvForm form(nullptr, connection.get(), connection->Property("DBMS Name"));
    // The slash in the table name becomes an underscore in the file name, while the window title
    // keeps the name as given.
    form.Prepare(QString(), "../x");
    EXPECT_EQ(form.FileNameEdit->FileName(), dir + "/.._x.csv");
    EXPECT_EQ(form.windowTitle(), "../x データのエクスポート");
    form.Prepare(QString(), table);
    EXPECT_EQ(form.FileNameEdit->FileName(), dir + "/" + table + ".csv");

    const QString path = form.FileNameEdit->FileName();
    WriteText(path, "old");
    form.FilterEdit->setText("a = 1");
    prompter.AnswerMessage(QMessageBox::Ok); // run; an existing file is replaced unasked
    form.ExecuteBitBtnClick();
    EXPECT_EQ(prompter.MessageTexts(),
              QStringList({"エクスポートを実行します。よろしいですか？", "エクスポートが完了しました。",
                           "Shift_JISで表せない文字を含む値が1個あり、「?」で出力しました。"}));
    const QByteArray written = ReadAll(path);
    EXPECT_TRUE(written.startsWith(Header() + "\"1\",\"first\",")) << written.toStdString();
    // Only row A = 1 passes the filter. Its memo holds one line break, so the count is the header,
    // that break and the row's end.
    EXPECT_EQ(written.count("\r\n"), 3); // the header, and the row with its memo's line break

    // A bad filter or a missing table: the error, and the old file as it was.
    for (const QString& name : {table, QString("no_such_table")}) {
        // The filter text is placed into the query as typed, so a bad column makes the server
        // fail. An empty filter on a table that does not exist fails the same way.
        form.FilterEdit->setText(name == table ? "no_such_column = 1" : "");
        EXPECT_THROW(form.ExportTable(QString(), name, false), EVgError) << name.toStdString();
        EXPECT_EQ(ReadAll(path), written);
    }
    // The failed runs leave no temporary file next to the export.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{table + ".csv"});

    // Cancelled before the first row: the header stays, and the message says so.
    form.FilterEdit->clear();
    QTimer canceller;
    // The timer polls until the progress dialog exists, cancels it once and then stops, so the
    // cancel lands after the run has started.
    QObject::connect(&canceller, &QTimer::timeout, &form, [&] {
        if (auto* progress = form.findChild<QProgressDialog*>()) {
            progress->cancel();
            canceller.stop();
        }
    });
    canceller.start(0);
    prompter.AnswerMessage(QMessageBox::Ok);
    form.ExecuteBitBtnClick();
    // The first three messages belong to the earlier run, so this run's confirmation and cancel
    // report are at positions 3 and 4.
    EXPECT_EQ(prompter.MessageTexts().mid(3, 2),
              QStringList({"エクスポートを実行します。よろしいですか？", "エクスポートを中止しました。0行を出力しました。"}));
    EXPECT_EQ(ReadAll(path), Header());
}

TEST_P(Exports, AForwardOnlyCursorKeepsOneBlockOfALargeTable)
{
    // Each row is quoted id and 150-character text, so the file size can be computed exactly.
    const QString big = NumberedTextTable("big", "VARCHAR(200)", 30000, 150);
    TAdoDataSet query;
    OpenForwardOnly(query, 1000);
    query.SetCommandText("SELECT * FROM " + big + " ORDER BY id");
    query.Open();
    // The dataset rows are read straight from the cursor, without copying the table into memory
    // first.
    TDataSetRows rows(query, -1);
    const QString path = dir + "/big.csv";
    const TExportOutcome outcome = WriteCsvFile(rows, path, false, TCsvQuoting(), nullptr);
    EXPECT_EQ(outcome.Rows, 30000);
    // Each row costs 157 bytes (two quoted values, a comma and CRLF) plus the digits of its id.
    // There are 9 ids of one digit, 90 of two, 900 of three, 9000 of four and 20001 of five (10000
    // to 30000).
    EXPECT_EQ(QFileInfo(path).size(), 30000 * (2 + 150 + 2 + 1 + 2) + 9 * 1 + 90 * 2 + 900 * 3 + 9000 * 4 + 20001 * 5);
    // Going back to the start is refused, which shows the earlier blocks were released.
    EXPECT_THROW(query.First(), EAdoError); // the first rows are gone
}

// The table export's cursor: the next step is fetched on the worker while the rows are read.
TEST_P(Exports, RowsFetchedAheadArriveInOrderHeldToTwoStepsAndAFailedStepRaises)
{
    const QString seq = Table("seq");
    connection->Execute(QStringLiteral("CREATE TABLE %1 (id INTEGER)").arg(seq));
    connection->Execute(IsSqlite() ? QStringLiteral("INSERT INTO %1 WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
                                                      "SELECT x + 1 FROM c WHERE x < 5500) SELECT x FROM c").arg(seq)
                                     : QStringLiteral("INSERT INTO %1 SELECT x FROM generate_series(1, 5500) x").arg(seq));
    // Opens a forward-only server cursor in steps of 500 rows, with the next step fetched ahead,
    // and moves to the first row.
    auto open = [&](TAdoDataSet& query, const QString& select) {
        query.SetConnection(connection.get());
        query.SetCursorLocation(TAdoCursorLocation::Server);
        query.SetCursorType(TAdoCursorType::ForwardOnly);
        query.SetBackgroundFetchSize(500);
        query.SetFetchAhead(true);
        query.SetCommandText(select);
        query.Open();
        query.First();
    };
    {
        TAdoDataSet query;
        open(query, "SELECT id FROM " + seq + " ORDER BY id");
        qint64 expected = 1, mostHeld = 0;
        // Every id must arrive in order. mostHeld is the number of fetched rows not yet passed, so
        // two steps of 500 give at most 1000.
        for (; !query.Eof(); query.Next(), ++expected) {
            ASSERT_EQ(query.Fields(0)->AsLargeInt(), expected);
            mostHeld = qMax(mostHeld, query.FetchedRowCount() - (expected - 1));
        }
        // The loop ends one past the last id, 5500.
        EXPECT_EQ(expected, 5501);
        EXPECT_LE(mostHeld, 1000);
    }
    {
        // The row at 2222 fails on the server while a later step is fetched: the reader gets
        // the error where the rows stop, not a short table.
        const QString failing = IsSqlite() ? "SELECT id, CASE WHEN id = 2222 THEN abs(-9223372036854775807 - 1) END "
                                             "FROM " + seq
                                           : "SELECT id, 1 / (id - 2222) FROM " + seq;
        TAdoDataSet query;
        open(query, failing);
        qint64 read = 0;
        // The exception must come out of Next or Eof during reading, after at least one row and
        // before the failing row.
        EXPECT_THROW(
            for (; !query.Eof(); query.Next()) ++read, EAdoError);
        EXPECT_GE(read, 1);
        EXPECT_LT(read, 2222);
    }
    {
        // Closed with a step on its way: the connection serves the next statement.
        TAdoDataSet query;
        open(query, "SELECT id FROM " + seq + " ORDER BY id");
        // Two moves forward start the fetch of a later step, which is still running when Close is
        // called.
        query.Next();
        query.Next();
        query.Close();
        TAdoDataSet count;
        count.SetConnection(connection.get());
        count.SetCommandText("SELECT COUNT(*) FROM " + seq);
        count.Open();
        EXPECT_EQ(count.Fields(0)->AsLargeInt(), 5500);
    }
}

// Long rows make the steps fetched ahead shorter: what is held stays within a few MiB however
// many rows a step may have.
TEST_P(Exports, LongRowsFetchedAheadComeInStepsOfAFewMiB)
{
    const QString wide = NumberedTextTable("wide", "TEXT", 2500, 6000);
    TAdoDataSet query;
    // The nominal step is 4096 rows. Without the byte limit, one step would hold more rows than
    // all 2500.
    OpenForwardOnly(query, 4096);
    query.SetFetchAhead(true);
    query.SetCommandText("SELECT id, t FROM " + wide + " ORDER BY id");
    query.Open();
    qint64 expected = 1, mostHeld = 0;
    // Each row must arrive whole and in order while the step size shrinks to fit the rows' length.
    for (query.First(); !query.Eof(); query.Next(), ++expected) {
        ASSERT_EQ(query.Fields(0)->AsLargeInt(), expected);
        ASSERT_EQ(query.Fields(1)->AsString().size(), 6000);
        mostHeld = qMax(mostHeld, query.FetchedRowCount() - (expected - 1));
    }
    EXPECT_EQ(expected, 2501);
    // Steps of 4 MiB are about 690 of these rows; two are held at most.
    EXPECT_LE(mostHeld, 2 * 700);
}

} // namespace
