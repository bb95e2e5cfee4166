// CSV import: the mapping rules, and the import on every engine: what goes in, what is left to
// the table's defaults, and that a failure, a cancel or an unreadable file leaves the table as
// it was.
#include "ConnectedWindowTest.h"

#include "Common/Cp932Codec.h"
#include "Common/VgError.h"
#include "core/AppOption.h"
#include "documents/CsvFieldValue.h"
#include "documents/CsvImportMapping.h"
#include "documents/CsvTableImport.h"
#include "documents/ExportProgress.h"
#include "documents/ExportToCsvFormM.h"
#include "documents/FileNameEdit.h"
#include "documents/ImportFromCsvFormM.h"
#include "documents/CsvOptionsGroup.h"

#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTimer>
#include <bit>
#include <clocale>

namespace {

// How every failed import ends its message: the user learns that the table is as it was.
const QString kNothingImported = QStringLiteral("\n\n1行もインポートされていません。テーブルは変更されていません。");

TEST(CsvImportMapping, SourcesFollowTheMappingOrThePosition)
{
    const QStringList fields = {"ID", "name", "note", "amount"};
    const QStringList csv = {"id", "$", "Name"};
    auto describe = [](const std::vector<TCsvFieldSource>& sources) {
        QStringList out;
        for (const TCsvFieldSource& s : sources)
            out << (s.Kind == TCsvFieldSource::TKind::Constant ? "const " + s.Constant
                    : s.Kind == TCsvFieldSource::TKind::Column ? "col " + QString::number(s.Column)
                                                              : QString("alone"));
        return out;
    };
    // Only the last row filled is still a mapping; blanks alone are none.
    EXPECT_FALSE(UsedCsvMapping({{"ID", ""}, {"name", "  "}}));
    ASSERT_TRUE(UsedCsvMapping({{"ID", ""}, {"amount", "$0"}}));
    EXPECT_EQ(describe(CsvFieldSources(fields, UsedCsvMapping({{"ID", ""}, {"amount", "$0"}}), csv)),
              QStringList({"alone", "alone", "alone", "const 0"}));
    // Case-blind names; "$" alone names a column; a column the file lacks leaves the field alone.
    EXPECT_EQ(describe(CsvFieldSources(fields, TCsvMapping{{"id", "ID"}, {"NAME", "$"}, {"note", "missing"}, {"amount", "name"}},
                                       csv)),
              QStringList({"col 0", "col 1", "alone", "col 2"}));
    EXPECT_EQ(describe(CsvFieldSources(fields, std::nullopt, csv)), QStringList({"col 0", "col 1", "col 2", "alone"}));

    TCsvFieldSource column;
    column.Kind = TCsvFieldSource::TKind::Column;
    column.Column = 1;
    EXPECT_EQ(CsvFieldText(column, {"a", "b"}), QString("b"));
    EXPECT_TRUE(CsvFieldText(column, {"a", QString()})->isNull()); // left empty: NULL
    const std::optional<QString> quotedEmpty = CsvFieldText(column, {"a", QStringLiteral("")});
    EXPECT_TRUE(quotedEmpty && quotedEmpty->isEmpty() && !quotedEmpty->isNull()); // "": the empty text
    EXPECT_FALSE(CsvFieldText(column, {"a"}));                     // a short line leaves it alone
}

// One field's text as the value bound for its column: NULL apart from the empty text, bytes
// from their "\x" form into a binary column only, and on SQLite ISO 8601 dates as they stand.
TEST(CsvFieldValue, EachFieldIsBoundAsItsColumnCanHoldIt)
{
    const auto shown = [](const QVariant& value) {
        if (value.isNull())
            return QString("NULL");
        const QString text = value.typeId() == QMetaType::QByteArray ? QString::fromLatin1(value.toByteArray().toHex())
                                                                       : value.toString();
        return QString::fromLatin1(value.typeName()) + u':' + text;
    };
    using T = TAdoFieldType;
    struct Case {
        T type;
        QString text;
        bool sqlite;
        QString expected;
    };
    const Case cases[] = {
        {T::WideString, QString(), true, "NULL"},
        {T::WideString, "", false, "QString:"},
        {T::Integer, "", false, "NULL"}, // no empty number there
        {T::Integer, "", true, "QString:"},
        {T::Integer, "12", false, "qlonglong:12"},
        {T::Blob, "\\x00ff27", false, "QByteArray:00ff27"},
        {T::Blob, "\\x", true, "QByteArray:"},
        {T::Blob, "abc", true, "QString:abc"},
        {T::WideString, "\\x31", true, "QString:\\x31"},
        {T::Date, "2023-12-31", true, "QString:2023-12-31"},
        {T::DateTime, "2024-01-15T10:20:30", true, "QString:2024-01-15T10:20:30"},
        {T::Time, "10:20", true, "QString:10:20"},
        {T::Date, "2023/12/31", true, "QDate:2023-12-31"},
        {T::Time, "10:20", false, "QTime:10:20:00.000"},
        // SQLite stores a NaN as NULL: refused there, kept where the server keeps it.
        {T::Float, "NaN", true, "refused"},
        {T::Float, "NaN", false, "double:nan"},
    };
    for (const Case& c : cases) {
        TAdoFieldDef def;
        def.Name = "f";
        def.DataType = c.type;
        QString typed;
        try {
            typed = shown(CsvFieldValue(def, c.text, c.sqlite));
        } catch (const EVgError&) {
            typed = "refused";
        }
        EXPECT_EQ(typed, c.expected) << c.text.toStdString() << " " << c.sqlite;
    }
    for (const char* iso : {"2023-12-31", "2024-01-15T10:20:30", "2024-01-15 10:20:30.123456", "10:20",
                            "10:20:30.25+09", "10:20:30Z", "2024-01-15 10:20:30+09:00"})
        EXPECT_TRUE(IsIsoDateTimeText(QString::fromLatin1(iso))) << iso;
    for (const char* other : {"2023/12/31", "2023-12-31x", "9:05", "10:20:", "10:20:30.", "2023-12-3", ""})
        EXPECT_FALSE(IsIsoDateTimeText(QString::fromLatin1(other))) << other;
}

class CsvImport : public ConnectedWindowTest {
protected:
    void SetUp() override
    {
        ConnectedWindowTest::SetUp();
        if (IsSkipped())
            return;
        table = Table("imp");
        connection->Execute(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, name VARCHAR(40), "
                                           "note VARCHAR(40) DEFAULT 'dflt', amount INTEGER DEFAULT 7)")
                                .arg(table));
        connection->Execute(QStringLiteral("INSERT INTO %1 VALUES (100, 'old', 'kept', 1)").arg(table));
    }

    QString File(const QByteArray& cp932Text)
    {
        const QString path = dir + QStringLiteral("/in%1.csv").arg(++m_files);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(cp932Text);
        return path;
    }

    TCsvImportRequest Request(const QString& path)
    {
        TCsvImportRequest request;
        request.Table = table;
        request.FileName = path;
        return request;
    }

    TCsvImportOutcome Import(const TCsvImportRequest& request, TExportProgress* progress = nullptr)
    {
        return TCsvTableImport(*connection, dbms).Run(request, progress);
    }

    // The message of an import that fails; "<imported>" when it does not.
    QString FailureOf(const TCsvImportRequest& request)
    {
        try {
            Import(request);
        } catch (const EVgError& error) {
            return error.message();
        }
        return QStringLiteral("<imported>");
    }

    void ExpectTextValuesByteForByte();

    // The table as "id name note amount" lines in key order, NULL written as such.
    QStringList Rows(const QString& name = QString())
    {
        TAdoDataSet check;
        check.SetConnection(connection.get());
        check.SetCommandText(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(name.isEmpty() ? table : name));
        check.Open();
        QStringList rows;
        for (check.First(); !check.Eof(); check.Next()) {
            QStringList values;
            for (int c = 0; c < check.FieldCount(); ++c)
                values << (check.Fields(c)->IsNull() ? "NULL" : check.Fields(c)->AsString());
            rows << values.join(' ');
        }
        return rows;
    }

    QString table;

private:
    int m_files = 0;
};
ADO_ALL_ENGINES(CsvImport);

TEST_P(CsvImport, MappingConstantsAndPositionsFillOnlyWhatTheyName)
{
    // Header skipped; "$0" for every row; "$" names a column; a missing column and an unmapped
    // field take the table's default; an empty text is NULL.
    TCsvImportRequest request = Request(File("key,$,x\r\n1,alpha,q\r\n2,,q\r\n"));
    request.FirstLineAsSchema = true;
    request.Mapping = TCsvMapping{{"id", "KEY"}, {"name", "$"}, {"note", "nosuch"}, {"amount", "$0"}};
    TCsvImportOutcome outcome = Import(request);
    EXPECT_EQ(outcome.Added, 2);
    EXPECT_EQ(Rows(), QStringList({"1 alpha dflt 0", "2 NULL dflt 0", "100 old kept 1"}));

    // By position: a short line leaves the rest to the defaults, an empty value is NULL, extra
    // fields are ignored.
    TCsvImportOutcome byPosition = Import(Request(File("3,\"c,d\",,9,extra\r\n4,short\r\n5\r\n")));
    EXPECT_EQ(byPosition.Added, 3);
    EXPECT_EQ(Rows().mid(2, 3), QStringList({"3 c,d NULL 9", "4 short dflt 7", "5 NULL dflt 7"}));
}

TEST_P(CsvImport, AnUnreadableFileChangesNothingEvenWithDelete)
{
    for (const QString& path : {dir + "/missing.csv", File("1,a\r\n2,\"open\r\n"), File(QByteArray("1,a\0b\r\n", 8))}) {
        TCsvImportRequest request = Request(path);
        request.DeleteRows = true;
        EXPECT_TRUE(FailureOf(request).endsWith(kNothingImported)) << path.toStdString();
        EXPECT_EQ(Rows(), QStringList{"100 old kept 1"}) << path.toStdString();
    }
    // Bytes the file's code cannot decode are refused naming their line, before the table is touched.
    TCsvImportRequest undecodable = Request(File(EncodeCp932("1,名前\r\n") + "2,\x82\r\n3,c\r\n"));
    undecodable.DeleteRows = true;
    EXPECT_TRUE(FailureOf(undecodable).contains("\n2行目: 文字コード「日本語 Shift-JIS」として読めないバイトが含まれています。"))
        << FailureOf(undecodable).toStdString();
    EXPECT_EQ(Rows(), QStringList{"100 old kept 1"});
    // An empty file, or a header alone, adds nothing (and the delete runs).
    TCsvImportRequest header = Request(File("id,name\r\n"));
    header.FirstLineAsSchema = true;
    EXPECT_EQ(Import(header).Added, 0);
    EXPECT_EQ(Rows(), QStringList{"100 old kept 1"});
    header.DeleteRows = true;
    EXPECT_EQ(Import(header).Added, 0);
    EXPECT_EQ(Rows(), QStringList());
}

TEST_P(CsvImport, AFailureRollsEverythingBackAndNamesTheLine)
{
    QByteArray csv;
    for (int i = 1; i <= 1200; ++i)
        csv += i == 500 ? QByteArray("abc,x,y,1\r\n") : QByteArray::number(1000 + i) + ",n,m,1\r\n";
    TCsvImportRequest request = Request(File(csv));
    request.DeleteRows = true;
    const QString failure = FailureOf(request);
    // A key that is no number: PostgreSQL's column cannot read it; SQLite takes text in any
    // column but its row id.
    EXPECT_TRUE(failure.startsWith(IsSqlite() ? QString("500行目: ") : "500行目: 'abc' は項目 id の値として正しくありません。"))
        << failure.toStdString();
    EXPECT_TRUE(failure.endsWith(kNothingImported)) << failure.toStdString();
    EXPECT_EQ(Rows(), QStringList{"100 old kept 1"});
    EXPECT_FALSE(connection->InTransaction());

    // A server error (a duplicate key) in the middle of a statement of many rows names its line too.
    csv.replace("abc,x,y,1", "100,x,y,1");
    const QString serverFailure = FailureOf(Request(File(csv)));
    EXPECT_TRUE(serverFailure.startsWith("500行目: ")) << serverFailure.toStdString();
    EXPECT_TRUE(serverFailure.endsWith(kNothingImported)) << serverFailure.toStdString();
    EXPECT_EQ(Rows(), QStringList{"100 old kept 1"});
}

TEST_P(CsvImport, SkippedRecordsAreReportedWithTheirLinesAndTheRestStays)
{
    // Bad: a key that is no number (line 2), a duplicate key (line 3), a record after a
    // multi-line one (line 6).
    const QByteArray csv = "1,a,,1\r\nzz,b,,2\r\n100,dup,,1\r\n3,\"multi\r\nline\",,1\r\nx4,c,,4\r\n5,d,,5\r\n";
    TCsvImportRequest request = Request(File(csv));
    request.IgnoreErrors = true;
    const TCsvImportOutcome outcome = Import(request);
    EXPECT_EQ(outcome.Added, 3);
    ASSERT_EQ(outcome.Skipped.size(), 3);
    // SQLite's own refusal of text as a row id, or the conversion error of the other servers.
    const QString notANumber = IsSqlite() ? QString() : QStringLiteral("'%1' は項目 id");
    EXPECT_TRUE(outcome.Skipped[0].startsWith("2行目: " + notANumber.arg("zz"))) << outcome.Skipped[0].toStdString();
    EXPECT_TRUE(outcome.Skipped[1].startsWith("3行目: ")) << outcome.Skipped[1].toStdString();
    EXPECT_TRUE(outcome.Skipped[2].startsWith("6行目: " + notANumber.arg("x4"))) << outcome.Skipped[2].toStdString();
    EXPECT_EQ(Rows(), QStringList({"1 a NULL 1", "3 multi\r\nline NULL 1", "5 d NULL 5", "100 old kept 1"}));

    ReportImportOutcome(outcome);
    EXPECT_EQ(prompter.MessageTexts().value(0).section('\n', 0, 0), "3行を追加しました。エラーのため3行をスキップしました。");
    EXPECT_EQ(prompter.MessageDetails(), QStringList{outcome.Skipped.join('\n')});
}

TEST_P(CsvImport, ADriverThatDropsTheWholeTransactionStopsTheImport)
{
    if (IsSqlite())
        GTEST_SKIP() << "psqlODBC's protocol setting";
    // This protocol makes psqlODBC undo the whole transaction on an error and carry on: the
    // rows before are gone, so a skipping import must stop rather than report them added.
    connection = Connect(ConnectionString() + ";Protocol=7.4-1");
    TCsvImportRequest request = Request(File("1,a\r\n100,dup\r\n2,b\r\n"));
    request.IgnoreErrors = true;
    try {
        Import(request);
        FAIL();
    } catch (const EVgError& error) {
        EXPECT_TRUE(error.message().startsWith("ドライバーがトランザクション全体を取り消したため")) << error.message().toStdString();
    }
    EXPECT_EQ(Rows(), QStringList{"100 old kept 1"});
}

TEST_P(CsvImport, ACancelRollsBackAndTheUsersTransactionStaysOpen)
{
    QByteArray csv;
    for (int i = 1; i <= 3000; ++i)
        csv += QByteArray::number(i) + ",n\r\n";
    const QString path = File(csv);
    {
        // Cancelled once two statements of rows have run: the loop sees the flag at its next row.
        TExportProgress progress(nullptr, "p", -1, 1, "%d行目を入力中...");
        int inserts = 0;
        QObject::connect(connection.get(), &TAdoConnection::ExecuteComplete, [&](const TAdoExecuteCompleteEvent& event) {
            if (event.Command && ++inserts == 2)
                progress.Dialog()->cancel();
        });
        TCsvImportRequest request = Request(path);
        request.DeleteRows = true;
        const TCsvImportOutcome outcome = Import(request, &progress);
        EXPECT_TRUE(outcome.Cancelled);
        EXPECT_EQ(inserts, 2);
        ReportImportOutcome(outcome);
        EXPECT_EQ(prompter.MessageTexts(), QStringList{"インポートを中止しました。テーブルは変更されていません。"});
        QObject::disconnect(connection.get(), &TAdoConnection::ExecuteComplete, nullptr, nullptr);
    }
    EXPECT_EQ(Rows(), QStringList{"100 old kept 1"});

    // Inside the user's own transaction: a savepoint, left uncommitted; a failure undoes only
    // the import.
    connection->BeginTrans();
    connection->Execute(QStringLiteral("INSERT INTO %1 VALUES (200, 'mine', NULL, NULL)").arg(table));
    EXPECT_EQ(Import(Request(File("1,a\r\n"))).Added, 1);
    EXPECT_THROW(Import(Request(File("2,b\r\n2,b\r\n"))), EVgError);
    EXPECT_TRUE(connection->InTransaction());
    EXPECT_EQ(Rows(), QStringList({"1 a dflt 7", "100 old kept 1", "200 mine NULL NULL"}));
    connection->RollbackTrans();
    EXPECT_EQ(Rows(), QStringList{"100 old kept 1"});
}

TEST_P(CsvImport, ATableExportImportsBackUnchanged)
{
    const QString source = Table("src");
    const QString copy = Table("copy");
    const QString columns = QStringLiteral("(i INTEGER, r REAL, t VARCHAR(40), d DATE, b BOOLEAN, n VARCHAR(10))");
    connection->Execute("CREATE TABLE " + source + columns);
    connection->Execute("CREATE TABLE " + copy + columns);
    TAdoCommand insert;
    insert.SetConnection(connection.get());
    insert.SetCommandText("INSERT INTO " + source + " VALUES (?, ?, ?, ?, ?, ?)");
    const bool textBooleans = !IsSqlite();
    for (const QVariantList& row : {QVariantList{1, 1.5, "髙①㈱～ \"q\", x", QDate(2024, 1, 5),
                                                 textBooleans ? QVariant("true") : QVariant(1), QVariant()},
                                    QVariantList{-2, -0.25, "b", QDate(1999, 12, 31),
                                                 textBooleans ? QVariant("false") : QVariant(0), "z"}}) {
        insert.SetParameters(row);
        insert.Execute();
    }
    ApplicationOption.DefaultProjectPath = dir;
    TExportToCsvForm exporter(nullptr, connection.get(), dbms);
    exporter.Prepare(QString(), source);
    exporter.ExportTable(QString(), source, false);

    TCsvImportRequest request = Request(exporter.FileNameEdit->FileName());
    request.Table = copy;
    request.FirstLineAsSchema = true;
    EXPECT_EQ(Import(request).Added, 2);
    EXPECT_EQ(Rows(copy), Rows(source));
}

// Text the server must get and give back byte for byte: Japanese, a character outside the BMP,
// characters of CP932's own rows, empty and NULL, and values longer than a row's bound buffer
// and than a piece of a long value, with a multi-byte character across each boundary. They go
// in as bound parameters and as a UTF-8 file's import, and come out through a read and a table
// export (CP932: the character outside it comes back as "?").
void CsvImport::ExpectTextValuesByteForByte()
{
    const QString outsideBmp = QString::fromUtf8("\xF0\xA0\xAE\xB7"); // 𠮷
    const std::vector<QVariant> values = {
        QString("日本語のテキスト"),
        outsideBmp + "野家",
        QString("①㈱～髙"),
        QString(""),
        QVariant(),
        QString("表").repeated(300),                // past a row's buffer
        "a" + QString("日本").repeated(3000),       // 18,001 bytes: a piece ends inside a character
        "ab" + outsideBmp.repeated(5000),           // 20,002 bytes of four-byte characters
    };
    const auto text = [](const QVariant& v) { return v.isNull() ? QString("NULL") : v.toString(); };
    // The bytes the server holds, as hex, one "id:HEX" line per row.
    const auto serverBytes = [&](const QString& name) {
        const QString hex = IsSqlite() ? "hex(v)" : "upper(encode(convert_to(v, 'UTF8'), 'hex'))";
        TAdoDataSet check;
        check.SetConnection(connection.get());
        check.SetCommandText(QStringLiteral("SELECT id, CASE WHEN v IS NULL THEN 'NULL' ELSE %1 END FROM %2 ORDER BY id")
                                 .arg(hex, name));
        check.Open();
        QStringList rows;
        for (check.First(); !check.Eof(); check.Next())
            rows << check.Fields(0)->AsString() + ":" + check.Fields(1)->AsString();
        return rows.join(u'\n').toStdString();
    };
    const auto expectedBytes = [&](const std::vector<QVariant>& expected) {
        QStringList rows;
        for (size_t i = 0; i < expected.size(); ++i)
            rows << QString::number(i + 1) + ":"
                        + (expected[i].isNull() ? QString("NULL") : QString(expected[i].toString().toUtf8().toHex().toUpper()));
        return rows.join(u'\n').toStdString();
    };
    const auto read = [&](const QString& name) {
        TAdoDataSet check;
        check.SetConnection(connection.get());
        check.SetCommandText(QStringLiteral("SELECT s, v FROM %1 ORDER BY id").arg(name));
        check.Open();
        QStringList rows;
        for (check.First(); !check.Eof(); check.Next())
            for (int c = 0; c < 2; ++c)
                rows << (check.Fields(c)->IsNull() ? "NULL" : check.Fields(c)->AsString());
        return rows.join(u'\n').toStdString();
    };
    const QString columns = " (id INTEGER, s VARCHAR(40), v TEXT)";
    // s holds what fits in 40 characters; the long rows put 40 four-byte characters there,
    // past the buffer of its declared size.
    const auto shortText = [&](const QVariant& v) {
        return v.isNull() || v.toString().size() <= 40 ? v : QVariant(outsideBmp.repeated(40));
    };

    const QString source = Table("txt_src");
    connection->Execute("CREATE TABLE " + source + columns);
    TAdoCommand insert;
    insert.SetConnection(connection.get());
    insert.SetCommandText("INSERT INTO " + source + " VALUES (?, ?, ?)");
    QStringList expectedRead;
    for (size_t i = 0; i < values.size(); ++i) {
        insert.SetParameters({int(i + 1), shortText(values[i]), values[i]});
        insert.Execute();
        expectedRead << text(shortText(values[i])) << text(values[i]);
    }
    EXPECT_EQ(serverBytes(source), expectedBytes(values));
    EXPECT_EQ(read(source), expectedRead.join(u'\n').toStdString());

    // Export (CP932) and import back.
    ApplicationOption.DefaultProjectPath = dir;
    TExportToCsvForm exporter(nullptr, connection.get(), dbms);
    exporter.Prepare(QString(), source);
    exporter.ExportTable(QString(), source, false);
    const QString copy = Table("txt_copy");
    connection->Execute("CREATE TABLE " + copy + columns);
    TCsvImportRequest request = Request(exporter.FileNameEdit->FileName());
    request.Table = copy;
    request.FirstLineAsSchema = true;
    EXPECT_EQ(Import(request).Added, int(values.size()));
    std::vector<QVariant> exported;
    for (const QVariant& v : values)
        exported.push_back(v.isNull() ? QVariant() : QVariant(v.toString().replace(outsideBmp, "?")));
    EXPECT_EQ(serverBytes(copy), expectedBytes(exported));

    // A UTF-8 file keeps every character.
    const QString fromUtf8 = Table("txt_utf8");
    connection->Execute("CREATE TABLE " + fromUtf8 + columns);
    QByteArray csv = "\xEF\xBB\xBF";
    std::vector<QVariant> imported;
    for (size_t i = 0; i < values.size(); ++i) {
        const QString v = values[i].toString();
        csv += QString::number(i + 1).toUtf8() + ",," + (v.isEmpty() ? QByteArray() : "\"" + v.toUtf8() + "\"") + "\r\n";
        imported.push_back(v.isEmpty() ? QVariant() : QVariant(v));
    }
    request = Request(File(csv));
    request.Table = fromUtf8;
    EXPECT_EQ(Import(request).Added, int(values.size()));
    EXPECT_EQ(serverBytes(fromUtf8), expectedBytes(imported));
}

TEST_P(CsvImport, TextValuesGoInAndComeOutByteForByte)
{
    ExpectTextValuesByteForByte();
}

// psqlODBC takes the codeset from the environment's locale when it connects, sets the process's
// locale from it, and converts text it passes as SQL_C_CHAR to and from that codeset (in the C
// locale it fails on anything but ASCII): a connection made there must keep every character
// all the same. The environment and the locale are put back when the test ends.
TEST_P(CsvImport, TextValuesComeThroughAConnectionMadeWithoutAUtf8Environment)
{
    if (IsSqlite())
        GTEST_SKIP() << "the SQLite driver is given text one way only";
    const QByteArray savedLcAll = qgetenv("LC_ALL");
    const bool hadLcAll = qEnvironmentVariableIsSet("LC_ALL");
    const std::string savedLocale = setlocale(LC_ALL, nullptr);
    const auto restore = qScopeGuard([&] {
        connection.reset();
        if (hadLcAll)
            qputenv("LC_ALL", savedLcAll);
        else
            qunsetenv("LC_ALL");
        setlocale(LC_ALL, savedLocale.c_str());
    });
    qputenv("LC_ALL", "C");
    connection.reset();
    connection = Connect();
    ExpectTextValuesByteForByte();
}

TEST_P(CsvImport, AOneColumnExportKeepsItsEmptyValuesOnTheWayBack)
{
    const QString source = Table("one_src");
    const QString copy = Table("one_copy");
    connection->Execute("CREATE TABLE " + source + " (n INTEGER)");
    connection->Execute("CREATE TABLE " + copy + " (n INTEGER)");
    for (const char* value : {"NULL", "7", "NULL"})
        connection->Execute("INSERT INTO " + source + " VALUES (" + value + ")");
    ApplicationOption.DefaultProjectPath = dir;
    // A NULL is a blank line, whatever the quoting; without a header the file begins with one.
    for (const bool header : {true, false}) {
        TExportToCsvForm exporter(nullptr, connection.get(), dbms);
        exporter.Prepare(QString(), source);
        exporter.Options->FirstLineAsSchemaCheckBox->setChecked(header);
        exporter.ExportTable(QString(), source, false);

        connection->Execute("DELETE FROM " + copy);
        TCsvImportRequest request = Request(exporter.FileNameEdit->FileName());
        request.Table = copy;
        request.FirstLineAsSchema = header;
        EXPECT_EQ(Import(request).Added, 3) << header;
        EXPECT_EQ(Rows(copy), Rows(source)) << header;
    }
}

TEST_P(CsvImport, TheFormMapsColumnsAndRunsTheImport)
{
    TImportFromCsvForm form(nullptr, connection.get(), dbms);
    form.Prepare(QString(), table);
    EXPECT_EQ(form.windowTitle(), table + " データのインポート");
    ASSERT_EQ(form.MappingList->rowCount(), 4);
    EXPECT_EQ(form.MappingList->item(3, 0)->text(), "amount");

    const QString path = File(EncodeCp932("num,名前\r\n7,名\r\n"));
    form.FileNameEdit->SetFileName(path);
    form.FirstLineAsSchemaCheckBox->click(); // reloads the names
    ASSERT_EQ(form.CsvListBox->count(), 2);
    EXPECT_EQ(form.CsvListBox->item(1)->text(), "名前");
    form.FirstLineAsSchemaCheckBox->click();
    EXPECT_EQ(form.CsvListBox->item(1)->text(), "Field2");
    form.FirstLineAsSchemaCheckBox->click();

    form.MappingList->setCurrentCell(0, 1);
    form.CsvListBox->setCurrentRow(0);
    form.AttachButton->click(); // id <- num, moves to name
    form.CsvListBox->setCurrentRow(1);
    form.AttachButton->click(); // name <- 名前
    form.MappingList->setCurrentCell(3, 1);
    form.AttachButton->click(); // amount <- 名前 ...
    form.DetachButton->click(); // ... and cleared again
    EXPECT_EQ(form.MappingRows(),
              TCsvMapping({{"id", "num"}, {"name", "名前"}, {"note", ""}, {"amount", ""}}));

    prompter.AnswerMessage(QMessageBox::Ok);
    form.ExecuteBitBtnClick();
    EXPECT_EQ(prompter.MessageTexts(),
              QStringList({"インポートを実行します。よろしいですか？", "インポートが完了しました。"}));
    EXPECT_EQ(Rows(), QStringList({"7 名 dflt 7", "100 old kept 1"}));
}

} // namespace

TEST_P(CsvImport, AWideTableFillsItsStatementsToTheParameterLimit)
{
    // 60 columns: each statement carries as many rows as the parameter limit lets it.
    const QString wide = Table("impwide");
    QStringList columns;
    for (int c = 0; c < 60; ++c)
        columns << QStringLiteral("c%1 INTEGER").arg(c);
    connection->Execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(wide, columns.join(',')));
    QByteArray csv;
    for (int r = 0; r < 1100; ++r) {
        QByteArrayList fields;
        for (int c = 0; c < 60; ++c)
            fields << QByteArray::number(r * 100 + c);
        csv += fields.join(',') + "\r\n";
    }
    TCsvImportRequest request = Request(File(csv));
    request.Table = wide;
    EXPECT_EQ(Import(request).Added, 1100);
    const QStringList rows = Rows(wide);
    ASSERT_EQ(rows.size(), 1100);
    EXPECT_TRUE(rows.last().startsWith("109900 109901 ")) << rows.last().toStdString();
    EXPECT_TRUE(rows.last().endsWith(" 109959")) << rows.last().toStdString();
}

TEST_P(CsvImport, EveryKindOfValueIsStoredWithItsStorageClassAndExactValue)
{
    if (!IsSqlite())
        GTEST_SKIP() << "the file is read back with SQLite's own library; PostgreSQL's types are in the round trip";
    // The rows statement is made for the engine (one the ODBC driver keeps compiled): what it
    // stores must be what binding each value stores, to the bit and the storage class.
    const QString kinds = Table("impkinds");
    connection->Execute(QStringLiteral("CREATE TABLE %1 (i INTEGER, big INTEGER, r REAL, t VARCHAR(40), d DATE, "
                                       "dt DATETIME, b BOOLEAN, n NUMERIC(12,2), u)")
                            .arg(kinds));
    const QString csv = QStringLiteral("1,9223372036854775807,0.1,髙①㈱～,2024/01/05,2024/01/05 12:34:56,True,12.50,007\r\n"
                                       "2,-9223372036854775808,-1e300,\"a,\"\"b\"\"\",1999-12-31,2000-02-29T23:59:59,False,-0.01,x\r\n"
                                       "3,,,,,,,,\r\n"
                                       "4,0,4.9406564584124654e-324,\"two\r\nlines\\\",0001/01/01,2024/01/05 00:00:00,0,0,12\r\n"
                                       "5,-1,100,\" \",2024/1/5,2024/01/05 12:34,-1,1e3,2.5\r\n");
    TCsvImportRequest request = Request(File(EncodeCp932(csv)));
    request.Table = kinds;
    ASSERT_EQ(Import(request).Added, 5);

    // Each value as "<storage class>:<value>", reals by their bits.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(m_file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* select = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, ("SELECT * FROM " + kinds + " ORDER BY i").toUtf8().constData(), -1, &select,
                                 nullptr),
              SQLITE_OK);
    QStringList rows;
    while (sqlite3_step(select) == SQLITE_ROW) {
        QStringList values;
        for (int c = 0; c < sqlite3_column_count(select); ++c) {
            switch (sqlite3_column_type(select, c)) {
            case SQLITE_INTEGER:
                values << "int:" + QString::number(sqlite3_column_int64(select, c));
                break;
            case SQLITE_FLOAT: {
                const double real = sqlite3_column_double(select, c);
                values << "real:" + QString::number(real, 'g', 17) + "#"
                                 + QString::number(std::bit_cast<quint64>(real), 16);
                break;
            }
            case SQLITE_TEXT:
                values << "text:" + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, c)));
                break;
            default:
                values << (sqlite3_column_type(select, c) == SQLITE_NULL ? "null" : "blob");
            }
        }
        rows << values.join(' ');
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    // Dates and times in ISO 8601 form as they stand, the regional ones as the text their binding
    // sends; Booleans and whole numbers of NUMERIC as integers; the untyped column keeps what it
    // was given; 2^63-1, -2^63 and the smallest subnormal exactly.
    EXPECT_EQ(rows, QStringList({
        "int:1 int:9223372036854775807 real:0.10000000000000001#3fb999999999999a text:髙①㈱～ text:2024-01-05 "
        "text:2024-01-05 12:34:56 int:1 real:12.5#4029000000000000 text:007",
        "int:2 int:-9223372036854775808 real:-1.0000000000000001e+300#fe37e43c8800759c text:a,\"b\" "
        "text:1999-12-31 text:2000-02-29T23:59:59 int:0 real:-0.01#bf847ae147ae147b text:x",
        "int:3 null null null null null null null null",
        "int:4 int:0 real:4.9406564584124654e-324#1 text:two\r\nlines\\ text:0001-01-01 text:2024-01-05 00:00:00 "
        "int:0 int:0 text:12",
        "int:5 int:-1 real:100#4059000000000000 text:  text:2024-01-05 text:2024-01-05 12:34:00 int:1 int:1000 "
        "text:2.5",
    }));
}

TEST_P(CsvImport, NumbersArriveExactlyAndAnOutOfRangeOneNamesItsLine)
{
    // Integers at both ends of 64 bits, reals that need all 17 digits or are subnormal, and a
    // value its column cannot hold (on PostgreSQL; SQLite keeps it), skipped with its line.
    const QString numbers = Table("impnum");
    connection->Execute(
        QStringLiteral("CREATE TABLE %1 (i INTEGER, big BIGINT, r DOUBLE PRECISION, s SMALLINT)").arg(numbers));
    TCsvImportRequest request = Request(File("1,9223372036854775807,0.30000000000000004,7\r\n"
                                             "2,-9223372036854775808,4.9406564584124654e-324,-32768\r\n"
                                             "3,0,-1.7976931348623157e308,0\r\n"
                                             "4,,,\r\n"
                                             "5,1,1,70000\r\n"));
    request.Table = numbers;
    request.IgnoreErrors = true;
    const TCsvImportOutcome outcome = Import(request);
    EXPECT_EQ(outcome.Added, IsSqlite() ? 5 : 4);
    if (!IsSqlite()) {
        ASSERT_EQ(outcome.Skipped.size(), 1);
        EXPECT_TRUE(outcome.Skipped[0].startsWith("5行目: ")) << outcome.Skipped[0].toStdString();
        connection->Execute("SET extra_float_digits = 3");
        EXPECT_EQ(Rows("(SELECT i, big::text, r::text, s FROM " + numbers + ") AS n"),
                  QStringList({"1 9223372036854775807 0.30000000000000004 7",
                               "2 -9223372036854775808 5e-324 -32768",
                               "3 0 -1.7976931348623157e+308 0", "4 NULL NULL NULL"}));
    }
}
