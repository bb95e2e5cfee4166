// The history writer: entries stored off the window's thread, in the order of the runs, none
// lost when the project closes, is saved under a new name or is switched, nor when the process
// is killed in the middle of a burst; and a project file a killed writer left behind opens.
#include "MainDataTestKit.h"
#include "SqliteFiles.h"
#include "WaitUntil.h"

#include "core/HistoryWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <cstdio>
#include <functional>

using namespace MainDataTestKit;
using SqliteFiles::ExecSqlite;
using SqliteFiles::QuerySqlite;

namespace {

const char* const kBurstProjectVariable = "QUILLET_HISTORY_BURST_PROJECT";

QString CopyOfTemplate(const QString& folder, const QString& name)
{
    const QString path = folder + u'/' + name;
    QFile::copy(GetProjectTemplatePath(), path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

QString EntryText(quint64 ticket)
{
    // Long enough that a few entries fill a page or more of the file.
    return QStringLiteral("SELECT %1 -- ").arg(ticket) + QString(600, u'値');
}

QStringList StoredTexts(const QString& path)
{
    return QuerySqlite(path, QStringLiteral("SELECT SQL FROM HTEXP_HSTRY ORDER BY HistoryID"));
}

// The files in the project's folder besides the project: journals left behind.
QStringList SideFiles(const QString& path)
{
    QStringList names = QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden);
    names.removeAll(QFileInfo(path).fileName());
    return names;
}

class HistoryWriting : public testing::Test {
protected:
    DataModuleFixture fixture;
    TMainData& data = *fixture.data;
    QString folder = TestEnv::NewTempDir();
};

// Whatever ends the project's use of its file right after a burst of runs waits for the burst:
// the file holds every entry, in the order of the runs, and nothing beside it once closed.
TEST_F(HistoryWriting, ClosingSavingOrSwitchingRightAfterABurstKeepsEveryEntryInOrder)
{
    const struct {
        const char* Name;
        std::function<QString(TMainData&, const QString& project)> End; // returns the file to look in
    } cases[] = {
        {"close", [](TMainData& d, const QString& project) { d.CloseProject(); return project; }},
        {"save as",
         [](TMainData& d, const QString&) {
             const QString saved = TestEnv::NewTempDir() + QStringLiteral("/saved.vqp");
             d.SaveProjectAs(saved);
             d.CloseProject();
             return saved;
         }},
        {"switch",
         [](TMainData& d, const QString& project) {
             d.OpenProject(CopyOfTemplate(TestEnv::NewTempDir(), QStringLiteral("other.vqp")));
             return project;
         }},
    };
    for (const auto& c : cases) {
        const QString project = CopyOfTemplate(TestEnv::NewTempDir(), QStringLiteral("burst.vqp"));
        data.OpenProject(project);
        QStringList added;
        for (quint64 i = 1; i <= 40; ++i) {
            added << EntryText(i);
            data.HistoryWriter()->Add(added.last(), QDateTime::currentDateTime());
        }
        const QString file = c.End(data, project);
        EXPECT_EQ(StoredTexts(file), added) << c.Name;
        data.CloseProject();
        EXPECT_EQ(SideFiles(file), QStringList()) << c.Name;
    }
}

// Run by the test below in a process of its own: writes entries in bursts into the project named
// by the environment, and prints "ticket id" for each entry as soon as its transaction has
// committed, until it is killed.
TEST(HistoryWriterBurst, DISABLED_WritesUntilKilled)
{
    const QString project = qEnvironmentVariable(kBurstProjectVariable);
    ASSERT_FALSE(project.isEmpty());
    THistoryWriter writer;
    QObject::connect(
        &writer, &THistoryWriter::OutcomesReady, &writer,
        [&writer] {
            for (const THistoryWriteOutcome& outcome : writer.TakeOutcomes())
                std::printf("%llu %d\n", static_cast<unsigned long long>(outcome.Ticket), outcome.HistoryID);
            std::fflush(stdout);
        },
        Qt::DirectConnection);
    writer.Open(project);
    for (quint64 i = 1;; ++i) {
        writer.Add(EntryText(i), QDateTime::currentDateTime());
        // A burst is as many runs as pile up while one transaction commits.
        if (i % 16 == 0)
            writer.Flush();
    }
}

TEST(HistoryWriterBurst, AKillDuringABurstLeavesAFileThatOpensWithEveryEntryReportedWritten)
{
    const QString project = CopyOfTemplate(TestEnv::NewTempDir(), QStringLiteral("killed.vqp"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kBurstProjectVariable), project);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=HistoryWriterBurst.DISABLED_WritesUntilKilled")});
    ASSERT_TRUE(child.waitForStarted(kHangGuardMs));

    QMap<quint64, int> written; // ticket → HistoryID, as the child reported them
    QByteArray pending;
    const bool enough = WaitUntil([&] {
        pending += child.readAllStandardOutput();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> fields = pending.left(end).split(' ');
            pending.remove(0, end + 1);
            if (fields.size() == 2 && fields[1].toInt() > 0)
                written.insert(fields[0].toULongLong(), fields[1].toInt());
        }
        return written.size() >= 100 || child.state() == QProcess::NotRunning;
    });
    ASSERT_TRUE(enough && written.size() >= 100) << "the child wrote " << written.size() << " entries";
    child.kill(); // SIGKILL: no chance to finish the transaction under way
    ASSERT_TRUE(child.waitForFinished(kHangGuardMs));
    const bool cutShort = QFileInfo::exists(project + QStringLiteral("-journal"));

    // Lines that arrived before the kill took effect count too.
    pending += child.readAllStandardOutput();
    for (const QByteArray& line : pending.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 2 && fields[1].toInt() > 0)
            written.insert(fields[0].toULongLong(), fields[1].toInt());
    }

    DataModuleFixture fixture;
    ApplicationOption.HstryExpMaxRecord = 0; // closing keeps every entry
    ASSERT_NO_THROW(fixture.data->OpenProject(project));
    fixture.data->CloseProject();
    EXPECT_EQ(QuerySqlite(project, QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        const QStringList text =
            QuerySqlite(project, QStringLiteral("SELECT SQL FROM HTEXP_HSTRY WHERE HistoryID = %1").arg(it.value()));
        ASSERT_EQ(text, QStringList{EntryText(it.key())}) << "entry " << it.key() << " reported written as " << it.value();
    }
    RecordProperty("cut_short_transaction", cutShort ? "yes" : "no");
}

// A writer killed in the middle of a transaction leaves the file with its journal. Opening the
// project rolls the cut-short transaction back instead of refusing the file.
TEST_F(HistoryWriting, AProjectLeftWithTheJournalOfACutShortTransactionOpensAsBeforeIt)
{
    ApplicationOption.HstryExpMaxRecord = 0;
    const QString original = CopyOfTemplate(folder, QStringLiteral("writing.vqp"));
    ExecSqlite(original, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                                        "INSERT INTO HTEXP_HSTRY (SQL, ExecuteTime) "
                                        "SELECT 'kept ' || i || ' ' || hex(randomblob(500)), '2024-01-01T10:00:00' FROM n"));
    // The state of a killed writer: a transaction that has spilled changed pages into the file,
    // copied with its journal while it is open.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(original.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA cache_size = 2; BEGIN; UPDATE HTEXP_HSTRY SET SQL = 'lost ' || hex(randomblob(500));",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const QString killed = TestEnv::NewTempDir() + QStringLiteral("/killed.vqp");
    ASSERT_TRUE(QFile::copy(original + QStringLiteral("-journal"), killed + QStringLiteral("-journal")));
    ASSERT_TRUE(QFile::copy(original, killed));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    ASSERT_NO_THROW(data.OpenProject(killed));
    data.CloseProject();
    EXPECT_EQ(QuerySqlite(killed, QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    EXPECT_EQ(QuerySqlite(killed, QStringLiteral("SELECT COUNT(*) FROM HTEXP_HSTRY WHERE SQL LIKE 'kept %'")),
              QStringList{QStringLiteral("300")});
    EXPECT_EQ(SideFiles(killed), QStringList());
}

} // namespace
