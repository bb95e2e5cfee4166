// A transaction the user opens by typing BEGIN in the editor: the program's own changes inside
// it (grid edits, refused edits, key changes, deletes, a CSV import) join it, and the ROLLBACK
// or COMMIT the user types decides all of them, on every engine and both PostgreSQL data-source
// settings (a driver cursor per result, or results read whole).
#include "../core/MainDataTestKit.h"
#include "Common/VgError.h"
#include "documents/CsvTableImport.h"
#include "platform/ado/AdoError.h"
#include "platform/ado/AdoRecordView.h"

#include <QFile>

inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

using namespace MainDataTestKit;

namespace {

class TypedTransaction : public DataModuleOnEngine {
protected:
    void SetUp() override
    {
        DataModuleOnEngine::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        target->CreateTable(5);
        data->Connect(target->connectionString());
    }

    QString Table() const { return target->table(); }

    // Runs a script as the editor does; the message lines of the run.
    QStringList Run(const QString& sql)
    {
        lines.Clear();
        result = std::make_unique<TBetterADODataSet>();
        data->ExecuteSQL(sql, result.get(), &lines);
        return lines.Lines();
    }

    // The table as "id name" lines in key order, as a second connection sees it.
    QStringList CommittedRows()
    {
        TAdoConnection other;
        other.SetConnectionString(target->connectionString());
        other.Open();
        TAdoDataSet rows;
        rows.SetConnection(&other);
        rows.SetCommandText(QStringLiteral("SELECT id, name FROM %1 ORDER BY id").arg(Table()));
        rows.Open();
        QStringList read;
        for (; !rows.Eof(); rows.Next())
            read << rows.Fields(0)->AsString() + ' ' + rows.Fields(1)->AsString();
        return read;
    }

    // Every change the program makes to rows, on the result of a run: an edit, a refused edit,
    // a key change, a delete; then a CSV import. Row 5 is the near twin nobody touches.
    void ChangeRowsAsTheProgramDoes()
    {
        // Results read inside the transaction, through either cursor, end nothing by themselves.
        for (int cursor : {1, 0}) {
            data->SetCursorLocation(cursor);
            Run(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000) "
                               "SELECT x FROM c"));
            ASSERT_TRUE(result->Active());
            result->Last();
            EXPECT_EQ(result->Fields(0)->AsLargeInt(), 3000);
        }
        ASSERT_TRUE(Run(QStringLiteral("SELECT id, name FROM %1 ORDER BY id").arg(Table()))
                        .contains("ステートメント(1) 正常終了"));
        TAdoRecordView view;
        view.SetDataSet(result.get());
        ASSERT_TRUE(view.CanModify());
        view.SetCurrentRow(0);
        view.SetFieldValue(1, QStringLiteral("edited"));
        view.Post();

        view.SetCurrentRow(1);
        view.SetFieldValue(0, 1); // the key of row 1: refused by the database
        EXPECT_ANY_THROW(view.Post());
        view.Cancel();

        view.SetCurrentRow(2);
        view.SetFieldValue(0, 30);
        view.Post();

        view.SetCurrentRow(3);
        view.Delete();

        const QString csv = TestEnv::NewTempDir() + QStringLiteral("/rows.csv");
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("50,csv\r\n51,csv\r\n");
        file.close();
        TCsvImportRequest request;
        request.Table = Table();
        request.FileName = csv;
        EXPECT_EQ(TCsvTableImport(*data->ResultConn(), data->DBMSName()).Run(request, nullptr).Added, 2);
    }

    TStringListLines lines;
    std::unique_ptr<TBetterADODataSet> result;
};

const QStringList kUntouched{"1 row 1", "2 row 2", "3 row 3", "4 row 4", "5 row 5"};

TEST_P(TypedTransaction, ATypedRollbackUndoesTheProgramsChangesAndATypedCommitKeepsThem)
{
    for (const QString& end : {QStringLiteral("rollback;"), QStringLiteral("/* done */ COMMIT -- all\r\n")}) {
        SCOPED_TRACE(end.toStdString());
        const QStringList begun = Run(QStringLiteral("BEGIN;\r\nINSERT INTO %1 VALUES (10, 'typed')").arg(Table()));
        EXPECT_TRUE(begun.contains("ステートメント(2) 正常終了")) << begun.join('\n').toStdString();
        EXPECT_TRUE(data->InTransaction()); // what the status bar shows
        ChangeRowsAsTheProgramDoes();
        EXPECT_TRUE(data->InTransaction());
        EXPECT_EQ(CommittedRows(), kUntouched);

        const QStringList ended = Run(end);
        EXPECT_TRUE(ended.contains("ステートメント(1) 正常終了")) << ended.join('\n').toStdString();
        EXPECT_FALSE(data->InTransaction());
        if (end.startsWith("rollback"))
            EXPECT_EQ(CommittedRows(), kUntouched);
        else
            EXPECT_EQ(CommittedRows(),
                      (QStringList{"1 edited", "2 row 2", "5 row 5", "10 typed", "30 row 3", "50 csv", "51 csv"}));
    }
    const QStringList log = RunLogTexts();
    EXPECT_TRUE(log.contains("トランザクションが開始されました。"));
    EXPECT_TRUE(log.contains("トランザクションがロールバックされました。"));
    EXPECT_TRUE(log.contains("トランザクションがコミットされました。"));
}

TEST_P(TypedTransaction, AnEndWithNothingToEndIsAnErrorAndABeginInsideOneToo)
{
    for (const char* end : {"ROLLBACK", "abort", "COMMIT", "end"}) {
        const QStringList got = Run(QString::fromLatin1(end));
        EXPECT_TRUE(got.contains("ステートメント(1) 異常終了")) << end;
        EXPECT_FALSE(got.contains("ステートメント(1) 正常終了")) << end;
        EXPECT_TRUE(got.join('\n').contains("トランザクションが開始されていません。")) << end;
    }
    if (GetParam() == Engine::NativeSqlite || GetParam() == Engine::OdbcSqlite) {
        // SQLite reads what is typed itself, and refuses what it does not know.
        EXPECT_TRUE(Run("START TRANSACTION").contains("ステートメント(1) 異常終了"));
        EXPECT_FALSE(data->InTransaction());
    }

    ASSERT_TRUE(Run("begin transaction").contains("ステートメント(1) 正常終了"));
    const QStringList again = Run("BEGIN");
    EXPECT_TRUE(again.contains("ステートメント(1) 異常終了"));
    EXPECT_TRUE(again.join('\n').contains("トランザクションは既に開始されています。"));
    EXPECT_TRUE(data->InTransaction());

    // A savepoint of the user's is the server's business; a chained end is refused whole.
    const QStringList inside = Run(QStringLiteral("SAVEPOINT s; INSERT INTO %1 VALUES (10, 'undone'); "
                                                  "ROLLBACK TO SAVEPOINT s; INSERT INTO %1 VALUES (11, 'kept'); "
                                                  "COMMIT AND CHAIN")
                                       .arg(Table()));
    EXPECT_TRUE(inside.contains("ステートメント(4) 正常終了")) << inside.join('\n').toStdString();
    EXPECT_TRUE(inside.contains("ステートメント(5) 異常終了"));
    EXPECT_TRUE(data->InTransaction());
    EXPECT_TRUE(Run("END TRANSACTION").contains("ステートメント(1) 正常終了"));
    EXPECT_FALSE(data->InTransaction());
    EXPECT_EQ(CommittedRows(), kUntouched + QStringList{"11 kept"});
}

TEST_P(TypedTransaction, TheModesTypedWithTheBeginAreKept)
{
    if (!IsPostgres(GetParam()))
        GTEST_SKIP() << "isolation levels are PostgreSQL's";
    Run("START TRANSACTION ISOLATION LEVEL SERIALIZABLE, READ ONLY;\r\n"
        "SELECT current_setting('transaction_isolation') AS i, current_setting('transaction_read_only') AS r");
    ASSERT_TRUE(result->Active()) << lines.Lines().join('\n').toStdString();
    EXPECT_EQ(result->Fields(0)->AsString(), "serializable");
    EXPECT_EQ(result->Fields(1)->AsString(), "on");
    EXPECT_TRUE(Run("abort work").contains("ステートメント(1) 正常終了"));

    // Modes the server does not know open nothing.
    EXPECT_TRUE(Run("BEGIN IMMEDIATE").contains("ステートメント(1) 異常終了"));
    EXPECT_FALSE(data->InTransaction());
    EXPECT_TRUE(Run(QStringLiteral("INSERT INTO %1 VALUES (10, 'x')").arg(Table())).contains("ステートメント(1) 正常終了"));
    EXPECT_EQ(CommittedRows().size(), 6);

    // A COMMIT hidden in a DO block cannot end the transaction: the server refuses it.
    Run("BEGIN");
    Run(QStringLiteral("INSERT INTO %1 VALUES (11, 'y')").arg(Table()));
    EXPECT_TRUE(Run("DO $$ BEGIN COMMIT; END $$").contains("ステートメント(1) 異常終了"));
    EXPECT_TRUE(data->InTransaction());
    EXPECT_TRUE(Run("ROLLBACK").contains("ステートメント(1) 正常終了"));
    EXPECT_EQ(CommittedRows().size(), 6);
}

INSTANTIATE_TEST_SUITE_P(Engines, TypedTransaction, testing::ValuesIn(kEnginesAndBothPostgresSources), EngineName);

} // namespace
