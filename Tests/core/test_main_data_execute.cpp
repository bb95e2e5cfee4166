// The script executor: message lines, run-log lines, transactions, cancel and re-entry, on
// native SQLite, SQLite through ODBC and PostgreSQL.
#include "MainDataTestKit.h"

#include "Common/VgError.h"
#include "platform/ado/AdoCommand.h"

#include <QPlainTextEdit>
#include <QTimer>

using namespace MainDataTestKit;

namespace {

// The 30-hyphen separator line that opens and closes the executor's message lines.
const QString kDashes(30, u'-');

class Executor : public DataModuleOnEngine {
protected:
    // The table is created with the given number of rows before the data module connects to it.
    void ConnectTarget(int rows)
    {
        target->CreateTable(rows);
        data->Connect(target->connectionString());
    }

    void Run(const QString& sql)
    {
        // Every run gets a fresh dataset, so result shows only the latest run, while lines keep
        // piling up until a test clears them.
        result = std::make_unique<TBetterADODataSet>();
        data->ExecuteSQL(sql, result.get(), &lines);
    }

    QString Table() const { return target->table(); }

    TStringListLines lines;
    std::unique_ptr<TBetterADODataSet> result;
};

TEST_P(Executor, OneSelectWritesTheWholeAccountInOrder)
{
    ConnectTarget(3);
    const QString select = QStringLiteral("SELECT id, name FROM %1 ORDER BY id").arg(Table());
    // The trailing ";\r\n" is stripped: the message lines show the statement without its
    // terminator or line break.
    Run(select + QStringLiteral(";\r\n"));

    // Layout of one statement: a header block with the statement, then start and end, then the
    // changed count and time. After the closing dashes come the selected-row count and the whole
    // query's time. A SELECT reports -1 changed records.
    const QStringList expected{kDashes,
                               "ステートメント(1)",
                               "",
                               select,
                               "",
                               "ステートメント(1) 実行開始",
                               "ステートメント(1) 正常終了",
                               "-1件のレコードが変更されました。",
                               "ステートメント実行完了までの時間は # ミリ秒でした。",
                               "",
                               kDashes,
                               "3件のレコードが選択されました。",
                               "クエリー完了までの時間は # ミリ秒でした。",
                               ""};
    // Times differ on each run; the expected lines hold # where WithoutTimes leaves the
    // millisecond numbers.
    EXPECT_EQ(WithoutTimes(lines.Lines()), expected);
    ASSERT_TRUE(result->Active());
    EXPECT_EQ(result->RecordCount(), 3);
    EXPECT_EQ(result->RecNo(), 1);
    EXPECT_TRUE(data->Idle());
    EXPECT_FALSE(data->Cancelled());
    // Once the run is over, the data module no longer exposes the caller's dataset as its result.
    EXPECT_EQ(data->ResultDataSet(), nullptr);

    // The statement is logged when it starts; its outcome when it completes.
    const QStringList log = WithoutTimes(RunLogTexts());
    // The run log already holds earlier lines such as the connect line, so the comparison starts
    // at the statement's SQL line.
    const qsizetype from = log.indexOf("SQL: " + select);
    ASSERT_GE(from, 0) << log.join('\n').toStdString();
    EXPECT_EQ(log.mid(from), (QStringList{"SQL: " + select, "コマンド(1) 正常終了",
                                          "-1件のレコードが変更されました。",
                                          "ステートメント実行完了までの時間は # ミリ秒でした。",
                                          "3件のレコードが選択されました。",
                                          "クエリー完了までの時間は # ミリ秒でした。"}));
}

TEST_P(Executor, CountsAreGroupedAndTheLastStatementIsTheResult)
{
    ConnectTarget(1234);
    // With 1234 rows, counts are written with a thousands separator, as "1,234". The SELECT comes
    // last, so it is the statement whose rows fill result.
    Run(QStringLiteral("UPDATE %1 SET name = 'x'; SELECT * FROM %1").arg(Table()));

    const QStringList got = lines.Lines();
    EXPECT_EQ(got.count("1,234件のレコードが変更されました。"), 1) << got.join('\n').toStdString();
    // The -1 count belongs to the SELECT; the UPDATE's 1,234 appears just once.
    EXPECT_EQ(got.count("-1件のレコードが変更されました。"), 1);
    EXPECT_TRUE(got.contains("1,234件のレコードが選択されました。"));
    EXPECT_TRUE(got.contains("ステートメント(2) 正常終了"));
    EXPECT_EQ(result->RecordCount(), 1234);
    EXPECT_TRUE(RunLogTexts().contains("1,234件のレコードが変更されました。"));
}

TEST_P(Executor, AFailingMiddleStatementStopsTheRunAndTheAutomaticTransactionKeepsTheFirst)
{
    ConnectTarget(0);
    // With automatic start and commit, the run opens a transaction and commits it at the end even
    // though it failed.
    ApplicationOption.QueryTransAutoStart = true;
    ApplicationOption.QueryTransAutoCommit = true;
    Run(QStringLiteral("INSERT INTO %1 VALUES (1, 'a'); INSERT INTO no_such_table_dm VALUES (1); SELECT * FROM %1")
            .arg(Table()));

    const QStringList got = lines.Lines();
    const qsizetype failed = got.indexOf("ステートメント(2) 異常終了");
    ASSERT_GE(failed, 0) << got.join('\n').toStdString();
    // The message line holds the error header, a CRLF, then the bracketed driver text that
    // includes the SQLState.
    EXPECT_TRUE(got[failed + 1].startsWith("ステートメント実行中にエラーが発生しました。\r\n["));
    EXPECT_TRUE(got[failed + 1].contains("(SQLState:"));
    // Statement 2 ends with its count and time; statement 3 adds only its empty line.
    EXPECT_EQ(WithoutTimes(got).mid(failed + 2, 5),
              (QStringList{"-1件のレコードが変更されました。", "ステートメント実行完了までの時間は # ミリ秒でした。", "",
                           "", kDashes}));
    EXPECT_FALSE(got.contains("ステートメント(3)"));
    // The SELECT never ran, so the caller's dataset stays closed.
    EXPECT_FALSE(result->Active());
    EXPECT_FALSE(data->InTransaction());
    // The commit keeps the first INSERT: one row is committed although statement 2 failed.
    EXPECT_EQ(target->CommittedRows(), 1);

    const QStringList log = RunLogTexts();
    EXPECT_TRUE(log.contains("トランザクションが開始されました。"));
    EXPECT_TRUE(log.contains("トランザクションがコミットされました。"));
    EXPECT_TRUE(log.contains("ステートメント(2) 異常終了"));
    // In the run log the error header runs straight on to the bracketed detail, with no line break
    // as in the message line.
    const auto error = std::find_if(log.begin(), log.end(), [](const QString& text) {
        return text.startsWith("ステートメント実行中にエラーが発生しました。[");
    });
    EXPECT_NE(error, log.end());
}

// Function bodies and DO blocks are dollar-quoted strings: their semicolons never cut them.
TEST_P(Executor, AScriptWithAFunctionAndADoBlockRunsOnPostgres)
{
    if (GetParam() != Engine::Postgres)
        GTEST_SKIP() << "dollar quotes are PostgreSQL's";
    ConnectTarget(0);
    // The function name is derived from the per-test table, so runs never share a function.
    const QString function = Table() + QStringLiteral("_plus");
    // %1 is the table and %2 the function. The semicolons inside $$, inside $body$ and inside the
    // 'a;b' literal must not split statements.
    Run(QStringLiteral("CREATE FUNCTION %2(n int) RETURNS int AS $$\nBEGIN\n  RETURN n + 1;\nEND\n$$ LANGUAGE plpgsql;\n"
                       "DO $body$ BEGIN INSERT INTO %1 VALUES (1, 'a;b'); END $body$;\n"
                       "SELECT %2(41) AS v, name FROM %1")
            .arg(Table(), function));
    // The function is dropped before any assertion, so a failing ASSERT cannot skip the cleanup.
    target->Execute(QStringLiteral("DROP FUNCTION IF EXISTS %1(int)").arg(function));

    const QStringList got = lines.Lines();
    EXPECT_TRUE(got.contains("ステートメント(3) 正常終了")) << got.join('\n').toStdString();
    EXPECT_FALSE(got.contains("ステートメント(4)"));
    ASSERT_TRUE(result->Active());
    ASSERT_EQ(result->RecordCount(), 1);
    // The function adds one: 41 + 1 = 42.
    EXPECT_EQ(result->Fields(0)->AsLargeInt(), 42);
    EXPECT_EQ(result->Fields(1)->AsString(), "a;b");
}

TEST_P(Executor, AnAutomaticTransactionLeftOpenWithoutAutoCommit)
{
    ConnectTarget(0);
    // Automatic start without automatic commit leaves the transaction open after the run.
    ApplicationOption.QueryTransAutoStart = true;
    Run(QStringLiteral("INSERT INTO %1 VALUES (1, 'a'); INSERT INTO %1 VALUES (2, 'b')").arg(Table()));
    EXPECT_TRUE(data->InTransaction());
    EXPECT_TRUE(lines.Lines().contains("1件のレコードが変更されました。"));

    // Started only when none is open: a second run joins the same transaction.
    Run(QStringLiteral("INSERT INTO %1 VALUES (3, 'c')").arg(Table()));
    // Only one start line, because the second run joins the transaction still open.
    EXPECT_EQ(RunLogTexts().count("トランザクションが開始されました。"), 1);
    data->RollbackTrans();
    EXPECT_FALSE(data->InTransaction());
    // The rollback drops all three inserted rows, so none are committed.
    EXPECT_EQ(target->CommittedRows(), 0);
    EXPECT_TRUE(RunLogTexts().contains("トランザクションがロールバックされました。"));
}

TEST_P(Executor, TheServerCursorHasNoSelectedLine)
{
    ConnectTarget(30);
    // Cursor location 1 is the server cursor, as the check on result below confirms.
    data->SetCursorLocation(1);
    Run(QStringLiteral("SELECT * FROM %1").arg(Table()));
    const QStringList got = lines.Lines();
    EXPECT_TRUE(got.contains("ステートメント(1) 正常終了")) << got.join('\n').toStdString();
    // With a server cursor no line reports how many records were selected.
    for (const QString& line : got)
        EXPECT_FALSE(line.endsWith("件のレコードが選択されました。")) << line.toStdString();
    ASSERT_TRUE(result->Active());
    EXPECT_EQ(result->CursorLocation(), TAdoCursorLocation::Server);
    // Moving to the last record still reaches row 30, so all rows are readable through the server
    // cursor.
    result->Last();
    EXPECT_EQ(result->RecNo(), 30);
}

TEST_P(Executor, SynchronousExecutionGivesTheSameAccountAndRaisesACommandsError)
{
    ConnectTarget(2);
    // The same script run synchronously must write the same counts as the asynchronous path.
    data->SetAsyncExecute(false);
    Run(QStringLiteral("UPDATE %1 SET name = 'y'; SELECT * FROM %1").arg(Table()));
    EXPECT_TRUE(lines.Lines().contains("2件のレコードが変更されました。"));
    EXPECT_TRUE(lines.Lines().contains("2件のレコードが選択されました。"));
    EXPECT_EQ(result->RecordCount(), 2);

    lines.Clear();
    ApplicationOption.QueryTransAutoStart = true;
    ApplicationOption.QueryTransAutoCommit = true;
    EXPECT_THROW(Run(QStringLiteral("INSERT INTO %1 VALUES (9, 'z'); INSERT INTO no_such_table_dm VALUES (1); "
                                    "SELECT 1")
                         .arg(Table())),
                 EVgError);
    const QStringList got = lines.Lines();
    EXPECT_TRUE(got.contains("ステートメント(2) 異常終了"));
    // The footer is written, and the exception rolled the automatic transaction back.
    EXPECT_EQ(WithoutTimes(got).mid(got.size() - 3), (QStringList{kDashes, "クエリー完了までの時間は # ミリ秒でした。", ""}));
    EXPECT_TRUE(data->Idle());
    EXPECT_FALSE(data->InTransaction());
    EXPECT_TRUE(RunLogTexts().contains("トランザクションがロールバックされました。"));
    // The two committed rows are the ones ConnectTarget created; the rolled-back INSERT of row 9
    // adds none.
    EXPECT_EQ(target->CommittedRows(), 2);
}

// A statement without rows that runs far longer than any test waits (the SQLite ODBC driver
// computes a SELECT only when its rows are fetched, so SQLite gets a long write).
QString LongCommand(Engine engine, const QString& table)
{
    // pg_sleep(600) keeps the server busy for 600 seconds without producing rows.
    if (engine == Engine::Postgres)
        return QStringLiteral("DO 'BEGIN PERFORM pg_sleep(600); END'");
    // The recursive CTE writes up to two billion rows into a new table named after the test table.
    return QStringLiteral("CREATE TABLE %1_big AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                          "WHERE x < 2000000000) SELECT x FROM c")
        .arg(table);
}

// Five million rows on PostgreSQL and fifty million on SQLite, so the fetch is still running well
// after 100 rows.
QString ManyRows(Engine engine)
{
    if (engine == Engine::Postgres)
        return QStringLiteral("SELECT x FROM generate_series(1, 5000000) AS x");
    return QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 50000000) "
                          "SELECT x FROM c");
}

TEST_P(Executor, CancelDuringACommandEndsTheRunAndSkipsTheRest)
{
    ConnectTarget(0);
    // The timer fires after 300 ms on data's thread, so the run must keep the event loop turning
    // while its command executes.
    QTimer::singleShot(300, data, [this] {
        EXPECT_FALSE(data->Idle());
        data->CancelExecute();
    });
    // The trailing SELECT 1 is statement 2, which the cancel must skip.
    Run(LongCommand(GetParam(), Table()) + QStringLiteral("; SELECT 1"));

    const QStringList got = lines.Lines();
    EXPECT_TRUE(data->Cancelled());
    EXPECT_TRUE(data->Idle());
    EXPECT_TRUE(got.contains("コマンド実行中にキャンセルされました。")) << got.join('\n').toStdString();
    EXPECT_FALSE(got.contains("ステートメント(2)"));
    // The second-to-last line is the query-time footer; the empty line comes last.
    EXPECT_TRUE(got[got.size() - 2].startsWith("クエリー完了までの時間は"));
    EXPECT_TRUE(RunLogTexts().contains("コマンド実行中にキャンセルされました。"));

    // The connection stays usable, and the cancelled statement's late report never reaches
    // the next run.
    lines.Clear();
    Run(QStringLiteral("SELECT COUNT(*) FROM %1").arg(Table()));
    EXPECT_TRUE(lines.Lines().contains("ステートメント(1) 正常終了")) << lines.Lines().join('\n').toStdString();
    // A new run clears the cancelled state of the previous one.
    EXPECT_FALSE(data->Cancelled());
    EXPECT_EQ(result->RecordCount(), 1);
}

TEST_P(Executor, CancelDuringTheFetchKeepsTheRowsFetchedSoFar)
{
    ConnectTarget(0);
    int states = 0;
    // OnExecuteState fires repeatedly while rows are fetched; the run is cancelled once more than
    // 100 have arrived.
    QObject::connect(data, &TMainData::OnExecuteState, data, [&] {
        ++states;
        if (!data->Idle() && data->FetchedRows() > 100)
            data->CancelExecute();
    });
    Run(ManyRows(GetParam()));

    const QStringList got = lines.Lines();
    EXPECT_TRUE(data->Cancelled());
    EXPECT_TRUE(got.contains("ステートメント(1) 正常終了")) << got.join('\n').toStdString();
    EXPECT_TRUE(got.contains("コマンド実行中にキャンセルされました。"));
    ASSERT_TRUE(result->Active());
    // The kept rows lie strictly between the 100 seen at the cancel and the full fifty million.
    EXPECT_GT(result->RecordCount(), 100);
    EXPECT_LT(result->RecordCount(), 50000000);
    EXPECT_GT(states, 2);
}

TEST_P(Executor, ARunIsRefusedWhileOneIsInProgress)
{
    ConnectTarget(1);
    QStringList refusals;
    // Re-entry is tried from inside the state receiver, while the outer run is not idle.
    QObject::connect(data, &TMainData::OnExecuteState, data, [&] {
        if (data->Idle())
            return;
        TStringListLines other;
        TBetterADODataSet otherSet;
        try {
            data->ExecuteSQL(QStringLiteral("SELECT 2"), &otherSet, &other);
        } catch (const EVgError& error) {
            refusals << error.message();
        }
        // A refused run writes nothing to its own message lines.
        EXPECT_TRUE(other.Lines().isEmpty());
    });
    Run(QStringLiteral("SELECT * FROM %1").arg(Table()));
    ASSERT_FALSE(refusals.isEmpty());
    EXPECT_EQ(refusals.front(), "クエリーは実行中です");
    // The outer run still finishes normally after the refusal.
    EXPECT_TRUE(lines.Lines().contains("1件のレコードが選択されました。"));
}

TEST_P(Executor, DisconnectingDuringARunEndsItAsCancelled)
{
    ConnectTarget(0);
    // Disconnect from the timer, during the long command, ends the run as cancelled and leaves
    // nothing connected.
    QTimer::singleShot(300, data, [this] { data->Disconnect(); });
    Run(LongCommand(GetParam(), Table()) + QStringLiteral("; SELECT 1"));
    EXPECT_TRUE(data->Cancelled());
    EXPECT_TRUE(lines.Lines().contains("コマンド実行中にキャンセルされました。"));
    EXPECT_FALSE(data->IsConnected());
}

TEST_P(Executor, RecreatingTheConnectionDuringARunEndsItAsCancelled)
{
    ConnectTarget(0);
    QTimer::singleShot(300, data, [this] { data->RecreateResultConnection(); });
    // SELECT 1 runs first, so the long command is statement 2 when the connection is recreated.
    Run(QStringLiteral("SELECT 1; ") + LongCommand(GetParam(), Table()));
    EXPECT_TRUE(data->Cancelled());
    EXPECT_TRUE(lines.Lines().contains("コマンド実行中にキャンセルされました。"));
    EXPECT_TRUE(data->Idle());
}

TEST_P(Executor, TheCallersDatasetFreedDuringARunEndsItAsCancelled)
{
    ConnectTarget(0);
    result = std::make_unique<TBetterADODataSet>();
    QTimer::singleShot(300, data, [this] { result.reset(); });
    data->ExecuteSQL(LongCommand(GetParam(), Table()), result.get(), &lines);
    // The timer destroyed the dataset; the run must notice this and stop instead of writing into
    // it.
    EXPECT_EQ(result, nullptr);
    EXPECT_TRUE(data->Cancelled());
    EXPECT_TRUE(lines.Lines().contains("コマンド実行中にキャンセルされました。"));
    // Without a dataset there is no selected-row count.
    for (const QString& line : lines.Lines())
        EXPECT_FALSE(line.endsWith("件のレコードが選択されました。"));
}

INSTANTIATE_TEST_SUITE_P(Engines, Executor,
                         testing::ValuesIn(kAllEngines), EngineName);

// A script of blanks, line breaks and semicolons only holds no statement at all.
TEST(ExecutorScript, BlanksAndSeparatorsOnlyWriteNothingAndLeaveTheDatasetAlone)
{
    DataModuleFixture fixture;
    TStringListLines lines;
    TBetterADODataSet dataSet;
    bool touched = false;
    QObject::connect(fixture.data.get(), &TMainData::OnExecuteState, [&] { touched = true; });
    fixture.data->ExecuteSQL(QStringLiteral("  ;\r\n ; \t;;\r\n"), &dataSet, &lines);
    EXPECT_TRUE(lines.Lines().isEmpty());
    EXPECT_FALSE(touched);
    // The dataset is never attached to a connection, and no state signal or run-log line appears.
    EXPECT_EQ(dataSet.Connection(), nullptr);
    EXPECT_TRUE(RunLogTexts().isEmpty());
    EXPECT_TRUE(fixture.data->Idle());
}

TEST(ExecutorScript, AStatementWithoutAConnectionEndsInTheMessageLines)
{
    DataModuleFixture fixture;
    TStringListLines lines;
    TBetterADODataSet dataSet;
    fixture.data->ExecuteSQL(QStringLiteral("SELECT 1"), &dataSet, &lines);
    // Without a connection the error ends up in the message lines instead of throwing, and the
    // footer is still written.
    EXPECT_TRUE(lines.Lines().contains("データベースに接続されていません。")) << lines.Lines().join('\n').toStdString();
    EXPECT_TRUE(lines.Lines().at(lines.Lines().size() - 2).startsWith("クエリー完了までの時間は"));
    EXPECT_TRUE(fixture.data->Idle());
}

} // namespace

namespace {

TEST(MessageLines, AMemoShowsEveryEntryAsLinesAndGoesWithIt)
{
    auto* memo = new QPlainTextEdit;
    // TMemoLines takes the memo; the QPointer proves it is deleted together with the memo.
    QPointer<TMemoLines> lines = new TMemoLines(memo);
    lines->Add(kDashes);
    lines->Add("ステートメント実行中にエラーが発生しました。\r\n[SQLite] no such table (SQLState:HY000)");
    lines->Add("");
    // The CRLF inside an entry becomes a line break, and the empty entry adds the final newline.
    EXPECT_EQ(memo->toPlainText(), kDashes + "\nステートメント実行中にエラーが発生しました。\n"
                                              "[SQLite] no such table (SQLState:HY000)\n");
    delete memo;
    EXPECT_TRUE(lines.isNull());
}

} // namespace
