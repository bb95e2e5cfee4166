// Excel export: sheet names, and workbooks of every engine read back with openpyxl: types,
// Excel's limits, the filtered path, the file replaced only when complete, and the opener.
#include "WaitUntil.h"
#include "ConnectedWindowTest.h"
#include "TestFifo.h"

#include "documents/DataSetExportDataM.h"
#include "documents/ExportExcelFile.h"
#include "documents/ExportRows.h"
#include "platform/ado/AdoRecordView.h"
#include "platform/xlsx/XlsxWorkbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

// Cells and messages shown as text when a test fails.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The workbook as openpyxl (Debian's module, hence /usr/bin/python3) reads it: the sheet names,
// the active sheet, and every cell of the active sheet as "kind:value[|number format]". A date
// number is read to the nearest microsecond, as the number holds it: openpyxl's own reading
// rounds it to the millisecond, and is kept beside for the cells where that differs.
struct TWorkbookText {
    QStringList Sheets;
    QString Active;
    QList<QStringList> Rows;
    QList<QStringList> OpenpyxlRows; // the same, dates as openpyxl's own reading gives them
};

TWorkbookText ReadWorkbook(const QString& path)
{
    static const char* script = R"PY(
import datetime, fractions, json, sys, openpyxl
import openpyxl.worksheet._reader as reader
openpyxls = [] # in the order of the cells, which are read row by row
def to_microsecond(value, epoch, timedelta=False):
    day, fraction = divmod(fractions.Fraction(value), 1)
    microseconds = round(fraction * 86400000000)
    if day == 0 and microseconds < 86400000000:
        moment = (datetime.datetime(1900, 1, 1) + datetime.timedelta(microseconds=microseconds)).time()
    else:
        # Excel counts a 29 February 1900 that never was.
        moment = epoch + datetime.timedelta(days=int(day) + (1 if 0 < value < 60 else 0), microseconds=microseconds)
    try:
        openpyxls.append(openpyxl.utils.datetime.from_excel(value, epoch, timedelta).isoformat())
    except (OverflowError, ValueError) as error:
        openpyxls.append(type(error).__name__)
    return moment
reader.from_excel = to_microsecond
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
def kinds(date_of):
    rows = []
    for row in ws.iter_rows():
        cells = []
        for c in row:
            v = c.value
            if v is None:
                cells.append("-")
            elif isinstance(v, bool):
                cells.append("bool:%s" % v)
            elif isinstance(v, (int, float)):
                cells.append("num:%r|%s" % (v, c.number_format))
            elif isinstance(v, (datetime.datetime, datetime.time)):
                cells.append("date:%s|%s" % (date_of(v), c.number_format))
            else:
                cells.append("str:%s" % v)
        rows.append(cells)
    return rows
own = iter(openpyxls)
print(json.dumps({"sheets": wb.sheetnames, "active": ws.title, "rows": kinds(lambda v: v.isoformat()),
                  "openpyxl": kinds(lambda v: next(own))}))
)PY";
    QProcess python;
    python.start("/usr/bin/python3", {"-c", script, path});
    python.waitForFinished(kHangGuardMs);
    const QJsonObject json = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    TWorkbookText book;
    for (const auto& name : json["sheets"].toArray())
        book.Sheets << name.toString();
    book.Active = json["active"].toString();
    const auto rowsOf = [](const QJsonArray& rows) {
        QList<QStringList> read;
        for (const auto& row : rows) {
            QStringList cells;
            for (const auto& cell : row.toArray())
                cells << cell.toString();
            read << cells;
        }
        return read;
    };
    book.Rows = rowsOf(json["rows"].toArray());
    book.OpenpyxlRows = rowsOf(json["openpyxl"].toArray());
    if (book.Sheets.isEmpty())
        ADD_FAILURE() << "unreadable workbook " << path.toStdString() << ": "
                      << python.readAllStandardError().toStdString();
    return book;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteText(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

// A string cell as a spreadsheet program reads it: each "_xHHHH_" is the character HHHH
// (openpyxl shows the stored text as it is).
QString AsExcelReadsIt(const QString& stored)
{
    static const QRegularExpression escape("_x([0-9A-Fa-f]{4})_");
    QString text;
    qsizetype from = 0;
    for (auto match = escape.globalMatch(stored); match.hasNext();) {
        const auto found = match.next();
        text += stored.mid(from, found.capturedStart() - from) + QChar(found.captured(1).toUShort(nullptr, 16));
        from = found.capturedEnd();
    }
    return text + stored.mid(from);
}

mode_t ModeOf(const QString& path)
{
    struct stat status = {};
    return stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST(XlsxSheetName, FileNamesBecomeValidSheetNames)
{
    const struct {
        QString base;
        QString sheet;
    } cases[] = {
        {"売上[2024]", "売上_2024_"},
        {"a/b\\c:d*e?f", "a_b_c_d_e_f"},
        {"'q'", "q"},
        {"it's", "it's"},
        {QString(40, u'x'), QString(31, u'x')},
        {QString(30, u'x') + "'y", QString(30, u'x')},
        {"", "Result"},
        {"''", "Result"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XlsxSheetName(c.base), c.sheet) << c.base.toStdString();
}

TEST(XlsxWorkbook, TextXmlCannotHoldStillMakesAValidWorkbook)
{
    const QString path = TestEnv::NewTempDir() + "/odd.xlsx";
    TXlsxWorkbook book(path, "odd");
    book.WriteString(0, 0, QString("a\x02" "b") + QChar(0xD800) + "c" + QChar(0xDC00));
    book.WriteString(0, 1, "𠮷\t\r\n");
    book.Close();
    EXPECT_EQ(ReadWorkbook(path).Rows, QList<QStringList>{QStringList({"str:a_x0002_b\uFFFDc\uFFFD", "str:𠮷\t_x000D_\n"})});
}

TEST(XlsxWorkbook, TextThatLooksLikeAnEscapeReadsBackAsWritten)
{
    const QStringList texts = {"_x0041_", "a_x005F_b", "_x0041_x0042_", "_x00e9_ and _X0041_", "_x00zz_", "_x_",
                               QString("\x01_x0001_")};
    const QString path = TestEnv::NewTempDir() + "/escapes.xlsx";
    TXlsxWorkbook book(path, "escapes");
    for (int i = 0; i < texts.size(); ++i)
        book.WriteString(i, 0, texts[i]);
    book.Close();
    const TWorkbookText read = ReadWorkbook(path);
    ASSERT_EQ(read.Rows.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(AsExcelReadsIt(read.Rows[i].value(0).mid(4)), texts[i]) << read.Rows[i].value(0).toStdString();
}

TEST(XlsxWorkbook, EveryNumberNeedingSeventeenDigitsReadsBackExactlyInASheetOfManyRows)
{
    // More such cells than are noted before the rows written out so far are rewritten, so the
    // rewriting runs in several batches, with text cells and plain numbers between them.
    const QString path = TestEnv::NewTempDir() + "/exact.xlsx";
    TXlsxWorkbook book(path, "exact");
    QList<double> values;
    int exact = 0;
    for (int row = 0; row < 80000; ++row) {
        book.WriteString(row, 0, QString::number(row));
        for (int column = 1; column <= 4; ++column) {
            const double value = (row * 4 + column) * 0.1 + (column == 4 ? 0.0 : 1.0 / 3.0);
            exact += TXlsxExactNumbers::NeedsExactText(value);
            values.append(value);
            book.WriteNumber(row, column, value);
        }
    }
    book.Close();
    ASSERT_GT(exact, 2 * 65536);
    // The sheet's own XML (openpyxl would take minutes over this many cells here).
    QProcess unzip;
    unzip.start("/usr/bin/python3", {"-c", "import sys, zipfile; sys.stdout.buffer.write("
                                           "zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml'))", path});
    ASSERT_TRUE(unzip.waitForFinished(-1));
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    static const QRegularExpression number(R"re(<c r="([B-E])(\d+)"[^>]*><v>([^<]*)</v>)re");
    qsizetype numberCells = 0;
    for (const QRegularExpressionMatch& cell : number.globalMatch(sheet)) {
        const int index = (cell.captured(2).toInt() - 1) * 4 + cell.captured(1).at(0).unicode() - 'B';
        ASSERT_EQ(cell.captured(3).toDouble(), values.value(index)) << cell.captured(0).toStdString();
        ++numberCells;
    }
    EXPECT_EQ(numberCells, values.size());
}

class ExcelExport : public ConnectedWindowTest {
protected:
    void TearDown() override
    {
        view.reset();
        dataSet.reset();
        ConnectedWindowTest::TearDown();
    }

    TAdoRecordView& Result(const QString& sql)
    {
        view.reset();
        dataSet = std::make_unique<TAdoDataSet>();
        dataSet->SetConnection(connection.get());
        dataSet->SetCommandText(sql);
        dataSet->Open();
        view = std::make_unique<TAdoRecordView>();
        view->SetDataSet(dataSet.get());
        return *view;
    }

    TDataSetExportData exporter;
    std::unique_ptr<TAdoDataSet> dataSet;
    std::unique_ptr<TAdoRecordView> view;
};
ADO_ALL_ENGINES(ExcelExport);

TEST_P(ExcelExport, EveryTypeGoesInAsItsOwnKindAndTheLimitsAreNamed)
{
    const QString table = Table("xl");
    const bool pg = !IsSqlite();
    connection->Execute(QStringLiteral("CREATE TABLE %1 (i INTEGER, big BIGINT, r %2, b BOOLEAN, d DATE, t TIME, "
                                       "ts TIMESTAMP, old DATE, n VARCHAR(5), memo %3, x %4, long_text %3)")
                            .arg(table, pg ? "DOUBLE PRECISION" : "REAL", pg ? "TEXT" : "CLOB", BlobType()));
    TAdoCommand insert;
    insert.SetConnection(connection.get());
    insert.SetCommandText("INSERT INTO " + table + " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.SetParameters({42, 9007199254740993LL, 1.5, pg ? QVariant("true") : QVariant(1), QDate(2024, 1, 5),
                          QTime(10, 30, 15), QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6)), QDate(1850, 3, 4),
                          QVariant(), "日本語\nメモ\x01", QByteArray("\x00\x01", 2), QString(40000, u'長')});
    insert.Execute();
    if (pg)
        connection->Execute("INSERT INTO " + table + " (i, r, ts) VALUES (2, 'NaN', '2024-02-03 00:00:00')");

    const QString path = dir + "/types.xlsx";
    exporter.ExportToExcel(path, &Result("SELECT * FROM " + table + " ORDER BY i DESC"));
    EXPECT_EQ(prompter.MessageTexts(),
              QStringList{"Excelの制限により出力できなかった値があります: 32,767文字を超える文字列 1個（切り詰めました）、"
                          "バイナリ値 1個（空欄にしました）"});
    ASSERT_EQ(prompter.OpenedUrls(), QList<QUrl>{QUrl::fromLocalFile(path)});
    const TWorkbookText book = ReadWorkbook(path);
    EXPECT_EQ(book.Sheets, QStringList{"types"});
    EXPECT_EQ(book.Active, "types");
    ASSERT_GE(book.Rows.size(), 2);
    EXPECT_EQ(book.Rows[0], QStringList({"str:i", "str:big", "str:r", "str:b", "str:d", "str:t", "str:ts", "str:old",
                                         "str:n", "str:memo", "str:x", "str:long_text"}));
    const QStringList& row = book.Rows[1];
    ASSERT_EQ(row.size(), 12);
    EXPECT_EQ(row[0], "num:42|General");
    EXPECT_EQ(row[1], "str:9007199254740993");
    EXPECT_EQ(row[2], "num:1.5|General");
    EXPECT_EQ(row[3], "bool:True");
    EXPECT_EQ(row[4], "date:2024-01-05T00:00:00|yyyy/mm/dd");
    EXPECT_EQ(row[5], "date:10:30:15|hh:mm:ss");
    EXPECT_EQ(row[6], "date:2024-02-03T04:05:06|yyyy/mm/dd hh:mm:ss");
    EXPECT_TRUE(row[7].startsWith("str:1850")) << row[7].toStdString();
    EXPECT_EQ(row[8], "-");
    EXPECT_EQ(row[9], "str:日本語\nメモ_x0001_"); // Excel's escape, which openpyxl shows as it is
    EXPECT_EQ(row[10], "-");
    EXPECT_EQ(row[11], "str:" + QString(32767, u'長'));
    if (pg) {
        ASSERT_EQ(book.Rows.size(), 3);
        EXPECT_EQ(book.Rows[2][2], "str:NaN");
        EXPECT_EQ(book.Rows[2][6], "date:2024-02-03T00:00:00|yyyy/mm/dd");
    }
}

TEST_P(ExcelExport, AllShownRowsFromTheFirstAndTheFilteredPathWritesNoCsv)
{
    const QString table = Table("rows");
    connection->Execute("CREATE TABLE " + table + " (id INTEGER, name VARCHAR(10))");
    for (int i = 1; i <= 6; ++i)
        connection->Execute(QStringLiteral("INSERT INTO %1 VALUES (%2, 'n%2')").arg(table).arg(i));
    TAdoRecordView& rows = Result("SELECT * FROM " + table + " ORDER BY id");
    rows.SetCurrentRow(4);
    const QString path = dir + "/rows.xlsx";
    exporter.ExportToExcel(path, &rows);
    EXPECT_EQ(ReadWorkbook(path).Rows.size(), 7);
    EXPECT_EQ(rows.CurrentRow(), 4);

    // A CSV of the same name, as the CSV export proposes it, stays untouched.
    WriteText(dir + "/rows.csv", "mine");
    rows.SetFilter("id > 3", true);
    exporter.ExportFilteredToExcel(path, &rows);
    const TWorkbookText book = ReadWorkbook(path);
    ASSERT_EQ(book.Rows.size(), 4);
    EXPECT_EQ(book.Rows[1], QStringList({"num:4|General", "str:n4"}));
    EXPECT_EQ(ReadAll(dir + "/rows.csv"), "mine");
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList({"rows.csv", "rows.xlsx"}));

    // An empty result: the header alone.
    rows.SetFilter("id > 100", true);
    exporter.ExportFilteredToExcel(dir + "/売上[2024].xlsx", &rows);
    const TWorkbookText empty = ReadWorkbook(dir + "/売上[2024].xlsx");
    EXPECT_EQ(empty.Sheets, QStringList{"売上_2024_"});
    EXPECT_EQ(empty.Rows, QList<QStringList>{QStringList({"str:id", "str:name"})});

    // No name: "Result.xlsx" in a private folder, opened; nothing saved beside the others.
    exporter.ExportToExcel(QString(), &rows);
    const QString unnamed = prompter.OpenedUrls().last().toLocalFile();
    EXPECT_EQ(QFileInfo(unnamed).fileName(), "Result.xlsx");
    EXPECT_NE(QFileInfo(unnamed).absolutePath(), dir);
    EXPECT_EQ(ReadWorkbook(unnamed).Sheets, QStringList{"Result"});
    EXPECT_EQ(prompter.OpenedUrls().size(), 4);
}

TEST_P(ExcelExport, AFailureKeepsTheOldFileAndOpensNothing)
{
    TAdoRecordView& rows = Result("SELECT 1 AS a, 'x' AS b");
    const QString path = dir + "/old.xlsx";
    WriteText(path, "old workbook");
    TestFifo fifo;
    for (const QString& bad : {dir, dir + "/missing/x.xlsx", fifo.Path()}) {
        try {
            exporter.ExportToExcel(bad, &rows);
            ADD_FAILURE() << bad.toStdString();
        } catch (const EVgError& error) {
            EXPECT_TRUE(error.message().startsWith("ファイルを作成できません: " + bad)) << error.message().toStdString();
        }
    }
    EXPECT_TRUE(prompter.OpenedUrls().isEmpty());
    EXPECT_FALSE(fifo.ReaderWasStuck());

    // The disk refuses part-way (a file-size limit, in a child): an error, the old file, no
    // temporary file.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            TRecordViewRows all(rows);
            WriteExcelFile(all, path, "x");
        } catch (const EVgError& error) {
            _exit(error.message().startsWith("ファイルに書き込めません: ") ? 42 : 2);
        }
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42) << status;
    EXPECT_EQ(ReadAll(path), "old workbook");
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"old.xlsx"});

    // Replaced unasked when the export succeeds.
    exporter.ExportToExcel(path, &rows);
    EXPECT_EQ(ReadWorkbook(path).Rows.size(), 2);
    EXPECT_EQ(prompter.OpenedUrls(), QList<QUrl>{QUrl::fromLocalFile(path)});
}

// A date-time keeps its whole fraction of a second, whatever form it is stored in: every
// microsecond up to 2079-06-04, later the nearest number of the same day (a double's step there
// is longer than a microsecond), and the message names those. A time of whole milliseconds is
// exact to the millisecond, as openpyxl reads it.
TEST_P(ExcelExport, DateTimesKeepTheirMicroseconds)
{
    const struct {
        const char* stored;  // as the engine is given it
        QString read;        // the workbook's number read back
        bool toMicroseconds; // read to the microsecond, else as openpyxl reads it
    } dateTimes[] = {
        {"2024-01-05 10:20:30.123456", "2024-01-05T10:20:30.123456", true},
        {"2024-01-05 23:59:59.999999", "2024-01-05T23:59:59.999999", true},
        {"2024-01-05T10:20:30.000001", "2024-01-05T10:20:30.000001", true},
        {"2079-06-04 23:59:59.999999", "2079-06-04T23:59:59.999999", true},
        {"2100-03-04 05:06:07.6543", "2100-03-04T05:06:07.654299", true},
        {"9999-12-31 23:59:59.999999", "9999-12-31T23:59:59.999960", true},
        {"2024/01/05 10:20:30.25", "2024-01-05T10:20:30.250000", false},
        {"1900-01-01 00:00:00.5", "1900-01-01T00:00:00.500000", false}, // before Excel's false 1900-02-29
        {"1900-03-01 12:00:00", "1900-03-01T12:00:00", false},
    };
    const struct {
        const char* stored;
        QString read;
    } times[] = {
        {"10:20:30.123456", "10:20:30.123456"},
        {"23:59:59.999999", "23:59:59.999999"},
        {"00:00:00.000001", "00:00:00.000001"},
    };
    const QString table = Table("micro");
    connection->Execute(QStringLiteral("CREATE TABLE %1 (id INTEGER, ts %2, t %3)")
                            .arg(table, IsSqlite() ? "DATETIME" : "TIMESTAMP(6)", IsSqlite() ? "TIME" : "TIME(6)"));
    for (int i = 0; i < int(std::size(dateTimes)); ++i)
        connection->Execute(QStringLiteral("INSERT INTO %1 VALUES (%2, '%3', %4)")
                                .arg(table)
                                .arg(i)
                                .arg(dateTimes[i].stored,
                                     i < int(std::size(times)) ? QStringLiteral("'%1'").arg(times[i].stored) : "NULL"));

    const QString path = dir + "/micro.xlsx";
    exporter.ExportToExcel(path, &Result("SELECT ts, t FROM " + table + " ORDER BY id"));
    EXPECT_EQ(prompter.MessageTexts(),
              QStringList{"Excelの制限により出力できなかった値があります: マイクロ秒まで保持できない日時 2個（最も近い値に丸めました）"});
    const TWorkbookText book = ReadWorkbook(path);
    ASSERT_EQ(book.Rows.size(), int(std::size(dateTimes)) + 1);
    for (int i = 0; i < int(std::size(dateTimes)); ++i) {
        const QList<QStringList>& rows = dateTimes[i].toMicroseconds ? book.Rows : book.OpenpyxlRows;
        EXPECT_EQ(rows.value(i + 1).value(0), "date:" + dateTimes[i].read + "|yyyy/mm/dd hh:mm:ss") << dateTimes[i].stored;
        if (i < int(std::size(times)))
            EXPECT_EQ(book.Rows[i + 1].value(1), "date:" + times[i].read + "|hh:mm:ss") << times[i].stored;
    }
    // openpyxl's own reading rounds to the millisecond: the same time to the millisecond, and
    // the last microsecond of a day is the next day's midnight to it (to the number it is not).
    EXPECT_EQ(book.OpenpyxlRows.value(1).value(0), "date:2024-01-05T10:20:30.123000|yyyy/mm/dd hh:mm:ss");
    EXPECT_EQ(book.OpenpyxlRows.value(2).value(0), "date:2024-01-06T00:00:00|yyyy/mm/dd hh:mm:ss");
}

// A timestamptz goes in as the grid shows it: the wall-clock time of the session's time zone,
// the hour that a fall-back repeats included. A workbook has no time zones: the two instants of
// that hour become the same cell, though the rows of a keyed table tell them apart, and the
// closing message names them.
class ExcelExportPostgres : public ExcelExport {};
INSTANTIATE_TEST_SUITE_P(Engines, ExcelExportPostgres, ::testing::Values(AdoEngine::OdbcPostgres), AdoEngineName);

TEST_P(ExcelExportPostgres, ATimestampWithTimeZoneIsTheSessionsWallClockTime)
{
    const QString table = Table("zoned");
    connection->Execute("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, tz TIMESTAMPTZ)");
    connection->Execute("INSERT INTO " + table + " VALUES (1, '2024-01-05 01:20:30.123456+00'), "
                        "(2, '2024-01-05 14:59:59.999999+00'), (3, '2024-11-03 05:30:00.250001+00'), "
                        "(4, '2024-11-03 06:30:00.250001+00')");
    const struct {
        const char* zone;
        QStringList read;
        QStringList messages;
    } sessions[] = {
        {"Asia/Tokyo",
         {"2024-01-05T10:20:30.123456", "2024-01-05T23:59:59.999999", "2024-11-03T14:30:00.250001",
          "2024-11-03T15:30:00.250001"},
         {}},
        {"America/New_York", // 01:30 summer time, then 01:30 winter time
         {"2024-01-04T20:20:30.123456", "2024-01-05T09:59:59.999999", "2024-11-03T01:30:00.250001",
          "2024-11-03T01:30:00.250001"},
         {"Excelの制限により出力できなかった値があります: 夏時間の終わりで2度ある時刻など、どの時点かを特定できない"
          "時刻 2個（セッションのタイム ゾーンの時刻のまま出力しました）"}},
    };
    for (const auto& session : sessions) {
        connection->Execute(QStringLiteral("SET TIME ZONE '%1'").arg(session.zone));
        const QString path = dir + "/" + QString(session.zone).replace('/', '_') + ".xlsx";
        TAdoRecordView& grid = Result("SELECT id, tz FROM " + table + " ORDER BY id");
        const qsizetype shown = prompter.Messages().size();
        exporter.ExportToExcel(path, &grid);
        EXPECT_EQ(prompter.MessageTexts().mid(shown), session.messages) << session.zone;
        const TWorkbookText book = ReadWorkbook(path);
        ASSERT_EQ(book.Rows.size(), session.read.size() + 1) << session.zone;
        for (int i = 0; i < session.read.size(); ++i) {
            EXPECT_EQ(book.Rows[i + 1].value(1), "date:" + session.read[i] + "|yyyy/mm/dd hh:mm:ss") << session.zone;
            // The grid's text is the same time to the second.
            EXPECT_EQ(grid.Text(i, 1), session.read[i].left(19).replace('-', '/').replace('T', ' ')) << session.zone;
        }
    }
}

// What happens to the file does not depend on the engine.
class ExcelExportFile : public ExcelExport {};
INSTANTIATE_TEST_SUITE_P(Engines, ExcelExportFile, ::testing::Values(AdoEngine::NativeSqlite), AdoEngineName);

TEST_P(ExcelExportFile, AWorkbookTakesTheModeOfANewFileOrOfTheFileItReplaces)
{
    TAdoRecordView& rows = Result("SELECT 1 AS a");
    const mode_t previous = umask(022);
    const QString path = dir + "/mode.xlsx";
    exporter.ExportToExcel(path, &rows);
    EXPECT_EQ(ModeOf(path), 0644u);
    chmod(QFile::encodeName(path).constData(), 0604);
    exporter.ExportToExcel(path, &rows);
    umask(previous);
    EXPECT_EQ(ModeOf(path), 0604u);
    EXPECT_EQ(ReadWorkbook(path).Rows.size(), 2);
}

TEST_P(ExcelExportFile, AKilledExportLeavesNothingOnceTheNextOneHasRun)
{
    TAdoRecordView& rows = Result("SELECT 1 AS a, 'x' AS b");
    const QString path = dir + "/killed.xlsx";
    // The disk refuses part-way and the process dies of it (a file-size limit, in a child).
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        signal(SIGXFSZ, SIG_DFL);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        TRecordViewRows all(rows);
        try {
            WriteExcelFile(all, path, "x");
        } catch (...) {
        }
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;

    // What an earlier version left for this target goes; another target's file stays.
    WriteText(dir + "/.killed.xlsx.a1B2c3.tmp", "left");
    WriteText(dir + "/.other.xlsx.a1B2c3.tmp", "not ours");
    exporter.ExportToExcel(path, &rows);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList({".other.xlsx.a1B2c3.tmp", "killed.xlsx"}));
    EXPECT_EQ(ReadWorkbook(path).Rows.size(), 2);
}

TEST_P(ExcelExportFile, WithoutAnApplicationForWorkbooksTheMessageSaysWhereTheWorkbookIs)
{
    TAdoRecordView& rows = Result("SELECT 1 AS a");
    prompter.RefuseToOpenUrls();
    const QString path = dir + "/Untitled1.xlsx";
    exporter.ExportToExcel(path, &rows);
    exporter.ExportToExcel(QString(), &rows); // "Result.xlsx" in a folder of its own
    const QString unnamed = prompter.OpenedUrls().value(1).toLocalFile();
    ASSERT_EQ(prompter.OpenedUrls(), QList<QUrl>({QUrl::fromLocalFile(path), QUrl::fromLocalFile(unnamed)}));
    ASSERT_EQ(prompter.Messages().size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QString saved = i == 0 ? path : unnamed;
        EXPECT_EQ(prompter.Messages()[i].text, "ブックを保存しました: " + saved
                                                   + "\n.xlsx ファイルを開くアプリケーションが登録されていないため、"
                                                     "ブックは開いていません。");
        EXPECT_EQ(prompter.Messages()[i].icon, QMessageBox::Information);
        EXPECT_EQ(ReadWorkbook(saved).Rows.size(), 2);
    }
}

} // namespace
