// The main window's project and connection commands: opening and reopening files, closing
// with the save questions, save as, the caption, connecting through UDL files.
#include "MainFormTestKit.h"

#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoUdlFile.h"

#include <QDir>
#include <QMenu>
#include <QTabBar>
#include "windows/WorkSpacePageControl.h"

using namespace MainFormTestKit;

namespace {

// Fixture for the project and connection tests; on top of the shared fixture it adds only a helper
// that writes query files into the test's folder.
class MainFormProject : public MainFormFixture {
protected:
    // Returns the full path it wrote, so a test can store that path in a project and later compare
    // tab titles, which show only the bare name.
    QString WriteQuery(const QString& name, const QByteArray& text)
    {
        const QString path = folder + u'/' + name;
        WriteFile(path, text);
        return path;
    }
};

// The project stores a, a path that was never written, and c, so reopening must skip the missing
// entry without a tab or a message and keep the order of the others.
TEST_F(MainFormProject, ADeletedStoredFileIsSkippedAndTheOthersReopenInOrder)
{
    ScriptedPrompter prompter;
    const QString a = WriteQuery(QStringLiteral("a.sql"), "A");
    const QString b = folder + QStringLiteral("/deleted.sql");
    const QString c = WriteQuery(QStringLiteral("c.sql"), "C");
    const QString project = MakeProject(folder + QStringLiteral("/p.vqp"), QString(), {a, b, c});
    // OpenProject asks for the project path through the prompter, so the answer has to be queued
    // before the call.
    prompter.AnswerFile(project);
    form->OpenProject();
    EXPECT_EQ(TabTitles(), QStringList({QStringLiteral("a.sql"), QStringLiteral("c.sql")}));
    // Once at least one stored file has been reopened, the workspace page control is expected to
    // be shown.
    EXPECT_FALSE(form->WorkSpacePageControl()->isHidden());
    // The stored rows stay until the next close rewrites them.
    EXPECT_EQ(ProjectFiles(project).size(), 3);
}

TEST_F(MainFormProject, TheCommandLineGivesTheStoredFilesThenUntitled1)
{
    const QString a = WriteQuery(QStringLiteral("a.sql"), "A");
    const QString project = MakeProject(folder + QStringLiteral("/p.vqp"), QString(), {a});
    // The command-line entry point reopens the stored files and then adds one new untitled tab,
    // which gets the first untitled number.
    form->OpenProjectFromCommandLine(project);
    EXPECT_EQ(TabTitles(), QStringList({QStringLiteral("a.sql"), QStringLiteral("Untitled1")}));

    // The other entry points add no untitled tab after reopened files.
    ScriptedPrompter prompter;
    // Reopening the same project from the recent list leaves only a.sql, so the Untitled1 tab from
    // the command-line open is gone and no new untitled tab is added.
    form->RecentPrjHistoriesOpenFile(nullptr, project);
    EXPECT_EQ(TabTitles(), QStringList({QStringLiteral("a.sql")}));
}

TEST_F(MainFormProject, ClosingStoresTheSavedFilesLeftToRightAndSkipsUntitled)
{
    ScriptedPrompter prompter;
    const QString a = WriteQuery(QStringLiteral("a.sql"), "A");
    const QString c = WriteQuery(QStringLiteral("c.sql"), "C");
    const QString project = MakeProject(folder + QStringLiteral("/p.vqp"), QString(), {});
    form->OpenProjectFromCommandLine(project); // opens Untitled1 as the only tab
    form->OpenQueryFile(a);
    // Untitled1 opened first and a.sql was added after it, so moving tab 0 to index 1 puts a.sql
    // first.
    form->WorkSpacePageControl()->tabBar()->moveTab(0, 1); // A, Untitled1
    form->OpenQueryFile(c);                                // A, Untitled1, C
    // Editing Untitled1 makes the close ask one save question; answering No discards the text, so
    // the tab has no file to store.
    TypeInto(QueryFormAt(1), QStringLiteral("SELECT 1"));
    ASSERT_EQ(TabTitles(), QStringList({QStringLiteral("a.sql"), QStringLiteral("Untitled1"), QStringLiteral("c.sql")}));

    prompter.AnswerMessage(QMessageBox::No);
    bool cancelled = false;
    form->CloseProject(cancelled);
    EXPECT_FALSE(cancelled);
    EXPECT_FALSE(data->IsProjectOpen());
    // Rows are "n=path", numbered from 1 among the tabs that have a file, so c.sql becomes 2 and
    // not 3 once Untitled1 is skipped.
    EXPECT_EQ(ProjectFiles(project), QStringList({QStringLiteral("1=") + a, QStringLiteral("2=") + c}));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Velgrano Quillet - No Project"));
}

// Tabs a, b, c with b edited: c closes without a question, b asks and Cancel stops the close, so a
// and b stay open while the stored rows are b then c.
TEST_F(MainFormProject, CancelAtAModifiedTabKeepsTheProjectOpenButStoresWhatWasClosed)
{
    ScriptedPrompter prompter;
    const QString a = WriteQuery(QStringLiteral("a.sql"), "A");
    const QString b = WriteQuery(QStringLiteral("b.sql"), "B");
    const QString c = WriteQuery(QStringLiteral("c.sql"), "C");
    const QString project = MakeProject(folder + QStringLiteral("/p.vqp"), QString(), {a, b, c});
    prompter.AnswerFile(project);
    form->OpenProject();
    TypeInto(QueryFormAt(1), QStringLiteral("B changed"));

    prompter.AnswerMessage(QMessageBox::Cancel);
    bool cancelled = false;
    form->CloseProject(cancelled);
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(data->IsProjectOpen());
    EXPECT_EQ(TabTitles(), QStringList({QStringLiteral("a.sql"), QStringLiteral("b.sql")}));
    EXPECT_EQ(ProjectFiles(project), QStringList({QStringLiteral("1=") + b, QStringLiteral("2=") + c}));
    // Exactly one question was asked and it names b.sql, so the unedited c.sql closed without one
    // and a.sql was never reached.
    EXPECT_EQ(prompter.MessageTexts(), QStringList({QStringLiteral("b.sql の変更を保存しますか？")}));
}

TEST_F(MainFormProject, AnUntitledProjectWithAConnectionAsksToBeSaved)
{
    ScriptedPrompter prompter;
    form->NewProject();
    // A new project has no file, so the caption ends in the untitled suffix instead of a path.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Velgrano Quillet - Untitled Project"));
    EXPECT_EQ(TabTitles(), QStringList({QStringLiteral("Untitled1")}));

    bool cancelled = false;
    form->CloseProject(cancelled); // no connection string: discarded without a question
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(prompter.Messages().isEmpty());

    form->NewProject();
    // Once a connection string is set, the untitled project holds something worth keeping and
    // closing it asks first.
    data->SetProjectConnectionString(NativeConnectionString(MakeTargetDatabase(folder)));
    prompter.AnswerMessage(QMessageBox::Cancel);
    form->CloseProject(cancelled);
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(data->IsProjectOpen());

    const QString saved = folder + QStringLiteral("/kept.vqp");
    // Yes leads to the save dialog, answered with kept.vqp; the project is written there and then
    // closed, and its PROJECT_INFO table holds one connection string row.
    prompter.AnswerMessage(QMessageBox::Yes);
    prompter.AnswerFile(saved);
    cancelled = false;
    form->CloseProject(cancelled);
    EXPECT_FALSE(cancelled);
    EXPECT_FALSE(data->IsProjectOpen());
    EXPECT_EQ(QuerySqlite(saved, QStringLiteral("SELECT ConnectionString FROM PROJECT_INFO")).size(), 1);
    // Both the question and the file answer must have been used, which proves the save dialog was
    // shown after Yes.
    EXPECT_TRUE(prompter.AllAnswersUsed());
}

TEST_F(MainFormProject, SaveAsOntoItsOwnFileDoesNothingAndOntoAnotherReplacesItWhole)
{
    ScriptedPrompter prompter;
    // Auto-open is turned off so that opening this project does not try to open the database its
    // connection string names.
    ApplicationOption.StartAutoOpenDatabase = false;
    const QString project = MakeProject(folder + QStringLiteral("/p.vqp"), QStringLiteral("Provider=SQLite;Data Source=x"), {});
    form->OpenProjectFromCommandLine(project);
    const QByteArray before = ReadFile(project);

    prompter.AnswerFile(project);
    form->SaveProjectAs();
    // Saving onto the project's own file shows no message and leaves its bytes and the project
    // file name unchanged.
    EXPECT_TRUE(prompter.Messages().isEmpty());
    EXPECT_EQ(ReadFile(project), before);
    EXPECT_EQ(data->ProjectFileName(), project);

    const QString other = folder + QStringLiteral("/other.vqp");
    WriteFile(other, "not a project");
    prompter.AnswerFile(other);
    // Choosing another existing file asks before replacing it; Cancel leaves that file's bytes as
    // they were.
    prompter.AnswerMessage(QMessageBox::Cancel);
    form->SaveProjectAs();
    EXPECT_EQ(ReadFile(other), QByteArray("not a project"));

    prompter.AnswerFile(other);
    prompter.AnswerMessage(QMessageBox::Ok);
    form->SaveProjectAs();
    // The overwrite question is shown with the warning icon; answering Ok replaces the other file
    // with a full copy of the project, which becomes the current project and names the caption.
    EXPECT_EQ(prompter.Messages().last().icon, QMessageBox::Warning);
    EXPECT_EQ(data->ProjectFileName(), other);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Velgrano Quillet - ") + other);
    EXPECT_EQ(QuerySqlite(other, QStringLiteral("SELECT ConnectionString FROM PROJECT_INFO")),
              QStringList({QStringLiteral("Provider=SQLite;Data Source=x")}));
    // Save as neither adds nor removes tabs: the single Untitled1 tab from the command-line open
    // is still the only one.
    EXPECT_EQ(form->ContentTabs().size(), 1);
}

TEST_F(MainFormProject, TheCaptionNamesTheProject)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Velgrano Quillet - No Project"));
    // A named project whose file happens to end in ".tmp" is still a named project.
    const QString named = MakeProject(folder + QStringLiteral("/looks-temporary.tmp"), QString(), {});
    form->OpenProjectFromCommandLine(named);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Velgrano Quillet - ") + named);
    form->NewProject();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Velgrano Quillet - Untitled Project"));
}

TEST_F(MainFormProject, ConnectingThroughAUdlFileWithASemicolonInItsPath)
{
    ScriptedPrompter prompter;
    form->NewProject();
    // The folder name holds a semicolon, the separator inside connection strings, so connecting
    // through a UDL file in it checks that the path survives the trip.
    const QString udlFolder = folder + QStringLiteral("/a;b");
    QDir().mkpath(udlFolder);
    const QString udl = udlFolder + QStringLiteral("/target.udl");
    WriteUdlFile(udl, NativeConnectionString(MakeTargetDatabase(folder)));

    prompter.AnswerFile(udl);
    form->ConnectUdlFile();
    EXPECT_TRUE(data->IsConnected());
    QStringList recent;
    // A successful connect through a UDL file adds one entry to the recent UDL menu, and its text
    // contains the file name.
    for (QAction* item : form->RecentUdlMenuItem()->actions())
        recent << item->text();
    ASSERT_EQ(recent.size(), 1);
    EXPECT_TRUE(recent.first().contains(QStringLiteral("target.udl")));

    form->DisconnectDatabase();
    EXPECT_FALSE(data->IsConnected());
    // Connecting again from the recent list needs no prompt; the sender argument may be null.
    form->RecentUdlHistoriesOpenFile(nullptr, udl);
    EXPECT_TRUE(data->IsConnected());

    // A prompt answered with a file that does not exist does nothing.
    form->DisconnectDatabase();
    // A path to a file that does not exist leaves the database disconnected and shows no error
    // that the test would have to answer.
    prompter.AnswerFile(udlFolder + QStringLiteral("/missing.udl"));
    form->ConnectUdlFile();
    EXPECT_FALSE(data->IsConnected());
}

// Saving the live connection writes a UDL file that reads back as the same connection string and
// that neither the group nor others can read.
TEST_F(MainFormProject, TheConnectionSavesAsAPrivateUdlFile)
{
    ScriptedPrompter prompter;
    form->NewProject();
    const QString connection = NativeConnectionString(MakeTargetDatabase(folder));
    data->Connect(connection);
    ASSERT_TRUE(data->IsConnected());

    const QString udl = folder + QStringLiteral("/saved.udl");
    prompter.AnswerFile(udl);
    form->SaveConnectionToUdl();
    EXPECT_EQ(ReadUdlFile(udl), connection);
    // Only the group and other read bits are masked, so an empty result means neither of them may
    // read the file.
    EXPECT_EQ(QFile::permissions(udl) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    EXPECT_TRUE(prompter.AllAnswersUsed());
}

} // namespace
