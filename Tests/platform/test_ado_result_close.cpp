// Cancelling and closing a result on the window's thread while the connection's worker uses the
// result's statement, or runs another statement of the connection.
#include "AdoHandOffHold.h"
#include "AdoTestEngines.h"
#include "platform/ado/AdoDataSetRun.h"
#include "platform/ado/AdoSession.h"

using AdoResultClose = AdoEngineTest;
ADO_ALL_ENGINES(AdoResultClose);

namespace {

constexpr int kRows = 2000;

// A table of kRows numbered rows.
void MakeNumbers(TAdoConnection& connection, const QString& table, bool sqlite)
{
    connection.Execute("CREATE TABLE " + table + " (id INTEGER, name VARCHAR(20))");
    connection.Execute("INSERT INTO " + table + " (id, name) " + NumberedRowsQuery(sqlite, kRows));
}

// Another statement of the connection holding the driver: the worker is held inside it, at the
// moment its statement is attached, until the hold is released.
class TOtherStatement {
public:
    TOtherStatement(const std::shared_ptr<TAdoSession>& session)
        : m_session(session), m_hold(TAdoHandOff::StatementAttached, &m_control)
    {
        m_control.Start();
        m_session->Worker().Post([this] {
            AdoRunNoRecords(*m_session, m_control, "SELECT 1", {}, 0, m_event);
            m_control.MarkDone();
        });
    }
    ~TOtherStatement()
    {
        m_hold.Release();
        m_control.WaitDone();
    }
    TAdoHandOffHold& Hold() { return m_hold; }

private:
    std::shared_ptr<TAdoSession> m_session;
    TAdoRunControl m_control;
    TAdoExecuteCompleteEvent m_event;
    TAdoHandOffHold m_hold;
};

} // namespace

// The worker is held in an open's first fetch (the run still executing, its statement attached)
// while the window's thread cancels or closes the result, and frees it: nothing calls into the
// handle the worker is about to fetch from, the window's thread does not wait for the worker,
// and the fetch ends as cancelled.
TEST_P(AdoResultClose, ACancelOrCloseInTheFirstFetchLeavesTheWorkersHandleAlone)
{
    auto connection = Connect();
    const QString table = Table("first_fetch");
    MakeNumbers(*connection, table, IsSqlite());
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "close" : "cancel");
        CompletionLog log(*connection);
        auto dataSet = std::make_unique<TAdoDataSet>();
        dataSet->SetConnection(connection.get());
        dataSet->SetCommandText("SELECT id, name FROM " + table + " ORDER BY id");
        dataSet->SetExecuteOptions(eoAsyncExecute | eoAsyncFetch);
        {
            TAdoHandOffHold hold(TAdoHandOff::FirstFetchStarting);
            dataSet->Open();
            ASSERT_TRUE(hold.WaitUntilHeld());
            const bool returned = hold.ReturnsWhileHeld([&] {
                if (close)
                    dataSet.reset();
                else
                    dataSet->Cancel();
            });
            EXPECT_TRUE(returned) << "the window's thread waited for the worker's fetch";
            EXPECT_EQ(hold.Passes(TAdoHandOff::DriverCancelling), 0)
                << "a cancel called into the handle the worker fetches from";
        }
        ASSERT_TRUE(WaitUntil([&] { return !log.Events.empty(); }));
        EXPECT_EQ(log.Events[0].Status, TAdoEventStatus::Cancelled) << log.Events[0].Error.Description.toStdString();
        if (dataSet) {
            EXPECT_FALSE(dataSet->Active());
        }
        connection->Session()->Worker().WaitIdle();
        EXPECT_EQ(Scalar(*connection, "SELECT count(*) FROM " + table), QString::number(kRows));
    }
}

// While another statement of the connection holds the driver, closing a result returns at once,
// whether its cursor is partly read (the statement is let go once the driver is free) or its
// asynchronous open still waits behind that statement (the open then ends as cancelled and
// opens nothing). The result is freed right after its close.
TEST_P(AdoResultClose, ClosingAResultNeverWaitsForAnotherStatementOfTheConnection)
{
    auto connection = Connect();
    const QString table = Table("close_busy");
    MakeNumbers(*connection, table, IsSqlite());
    for (const bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "open queued behind it" : "cursor partly read");
        CompletionLog log(*connection);
        auto dataSet = std::make_unique<TAdoDataSet>();
        dataSet->SetConnection(connection.get());
        dataSet->SetCommandText("SELECT id, name FROM " + table + " ORDER BY id");
        if (!queued) {
            dataSet->SetCursorLocation(TAdoCursorLocation::Server);
            dataSet->Open();
            dataSet->Next();
            ASSERT_EQ(dataSet->Fields(0)->AsLargeInt(), 2);
            ASSERT_FALSE(dataSet->FetchedAll());
        }
        {
            TOtherStatement other(connection->Session());
            ASSERT_TRUE(other.Hold().WaitUntilHeld());
            if (queued) {
                dataSet->SetExecuteOptions(eoAsyncExecute | eoAsyncFetch);
                dataSet->Open();
            }
            const bool returned = other.Hold().ReturnsWhileHeld([&] {
                dataSet->Close();
                dataSet.reset();
            });
            EXPECT_TRUE(returned) << "closing the result waited for the other statement";
        }
        connection->Session()->Worker().WaitIdle();
        if (queued) {
            ASSERT_TRUE(WaitUntil([&] { return !log.Events.empty(); }));
            EXPECT_EQ(log.Events[0].Status, TAdoEventStatus::Cancelled);
        }
        // The cursor's statement is gone: on SQLite its read lock no longer keeps a writer of
        // another connection out (which would be told "busy" at once).
        if (IsSqlite()) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open_v2(m_file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            const QString insert = "INSERT INTO " + table + " VALUES (0, 'n0')";
            EXPECT_EQ(sqlite3_exec(db, insert.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK)
                << sqlite3_errmsg(db);
            sqlite3_exec(db, ("DELETE FROM " + table + " WHERE id = 0").toUtf8().constData(), nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        EXPECT_EQ(Scalar(*connection, "SELECT count(*) FROM " + table), QString::number(kRows));
    }
}
