// The main window's table and procedure tabs: opened by the database explorer's commands, run by
// the execute command, shown and hidden by the result-pane command, closed without a question.
#include "MainFormTestKit.h"
#include "core/HistoryWriter.h"

#include "documents/ProcContentFormM.h"
#include "documents/TableContentFormM.h"
#include "platform/ado/AdoRecordView.h"
#include "platform/grid/ResultGrid.h"
#include "platform/grids/ValueListEditor.h"
#include "windows/WorkSpacePageControl.h"

#include <QLabel>

using namespace MainFormTestKit;

inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

class MainFormObjectWindows : public MainFormFixture {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        data->NewProject();
        data->SetAsyncExecute(false);
        target = MakeTargetDatabase(folder);
        data->SetProjectConnectionString(NativeConnectionString(target));
        form->ConnectProjectDatabase();
    }
    QStringList History() const
    {
        data->HistoryWriter()->Flush();
        return QuerySqlite(data->ProjectFileName(), QStringLiteral("SELECT SQL FROM HTEXP_HSTRY ORDER BY HistoryID"));
    }
    TBaseQueryForm* ActiveForm() const
    {
        TContentTabSheet* tab = form->GetActiveContentTab();
        return tab ? qobject_cast<TBaseQueryForm*>(tab->Form()) : nullptr;
    }
    bool Enabled(const char* action)
    {
        form->ActionListUpdate();
        return form->Action(action)->isEnabled();
    }
    QString target;
};

} // namespace

TEST_F(MainFormObjectWindows, ATableOpensWithItsRowsOrWaitsForTheExecuteCommand)
{
    ScriptedPrompter prompter; // any question fails the test
    IMainForm* explorerSide = form.get();
    explorerSide->OpenTableContent(QString(), QStringLiteral("items"), true);
    ASSERT_EQ(TabTitles(), QStringList({"items"}));
    auto* table = qobject_cast<TTableContentForm*>(ActiveForm());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->SQL(), QStringLiteral("SELECT\r\n  id,\r\n  name\r\nFROM\r\n  items\r\n"));
    EXPECT_EQ(table->ResultSource()->RowCount(), 3);
    EXPECT_TRUE(History().isEmpty()); // the explorer's open writes no history

    // SQLite's catalog lists no columns under a schema: the window then selects everything.
    explorerSide->OpenTableContent(QStringLiteral("main"), QStringLiteral("items"), false);
    ASSERT_EQ(TabTitles(), QStringList({"items", "items"})); // the name only, no schema
    auto* waiting = qobject_cast<TTableContentForm*>(ActiveForm());
    ASSERT_TRUE(waiting && waiting != table);
    EXPECT_TRUE(waiting->SQL().isEmpty());
    EXPECT_FALSE(waiting->ResultSource()->Active());

    ASSERT_TRUE(Enabled("QueryExecuteAction"));
    form->Action("QueryExecuteAction")->trigger();
    EXPECT_EQ(waiting->ResultSource()->RowCount(), 3);
    EXPECT_EQ(History(), QStringList({"SELECT\r\n  *\r\nFROM\r\n  main.items\r\n"}));
    EXPECT_TRUE(prompter.Messages().isEmpty());
}

TEST_F(MainFormObjectWindows, TheirTabsRunButNeverSaveOrAsk)
{
    ScriptedPrompter prompter;
    form->OpenTableContent(QString(), QStringLiteral("items"), false);
    form->OpenProcContent(QString(), QStringLiteral("some_proc"), false);
    ASSERT_EQ(TabTitles(), QStringList({"items", "some_proc"}));
    auto* proc = qobject_cast<TProcContentForm*>(ActiveForm());
    ASSERT_TRUE(proc);
    EXPECT_EQ(proc->ParamsListEditor()->Count(), 0);

    for (const char* action : {"QuerySaveAction", "QuerySaveAsAction", "QueryExecuteAllAction"})
        EXPECT_FALSE(Enabled(action)) << action;
    for (const char* action : {"QueryExecuteAction", "ViewCloseSelectedTabAction"})
        EXPECT_TRUE(Enabled(action)) << action;

    // Even marked modified, neither kind of window asks to be saved or joins the closed files.
    proc->SetModified(true);
    form->CloseActiveTab();
    bool cancelled = true;
    form->CloseAllTabs(cancelled);
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(form->ContentTabs().isEmpty());
    EXPECT_TRUE(form->ClosedFiles.isEmpty());
    EXPECT_TRUE(prompter.Messages().isEmpty());
}

// Only a query document's result pane can be hidden: a table or procedure window shows its
// result whenever it has one, so the toggle is not offered there.
TEST_F(MainFormObjectWindows, TheResultPaneToggleIsOfferedOnQueryTabsAlone)
{
    ScriptedPrompter prompter;
    EXPECT_FALSE(Enabled("QueryResultAction")); // no tab
    form->OpenTableContent(QString(), QStringLiteral("items"), true);
    auto* table = ActiveForm();
    form->OpenProcContent(QString(), QStringLiteral("some_proc"), false);
    form->NewUntitledQuery();
    TQueryContentForm* query = form->GetActiveQueryForm();
    ASSERT_TRUE(table && query);
    ASSERT_EQ(TabTitles().size(), 3);

    const struct {
        int tab;
        bool offered;
    } cases[] = {{0, false}, {1, false}, {2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(TabTitles()[c.tab].toStdString());
        form->WorkSpacePageControl()->setCurrentIndex(c.tab);
        EXPECT_EQ(Enabled("QueryResultAction"), c.offered);
    }
    // The table's rows stay in view; the toggle shows and hides the query's pane.
    EXPECT_TRUE(table->IsResultPaneVisible());
    const bool shown = query->IsResultPaneVisible();
    form->Action("QueryResultAction")->trigger();
    EXPECT_EQ(query->IsResultPaneVisible(), !shown);
    form->ActionListUpdate();
    EXPECT_EQ(form->Action("QueryResultAction")->isChecked(), !shown);
}

// A connection change closes every result, whichever tab shows it: each window's rows and
// record counter go together, and the status bar speaks of the connection now, not of the
// closed run.
TEST_F(MainFormObjectWindows, AConnectionChangeEmptiesEveryResultWithItsCounter)
{
    ScriptedPrompter prompter;
    const struct {
        const char* name;
        void (TMainForm::*change)();
        const char* executionState;
    } changes[] = {
        {"disconnect", &TMainForm::DisconnectDatabase, "実行不可(接続なし)"},
        {"connect anew", &TMainForm::ConnectProjectDatabase, "実行可能"},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        form->ConnectProjectDatabase();
        form->NewUntitledQuery();
        TQueryContentForm* query = form->GetActiveQueryForm();
        ASSERT_TRUE(query);
        TypeInto(query, QStringLiteral("SELECT * FROM items"));
        form->ExecuteActiveQuery();
        form->OpenTableContent(QString(), QStringLiteral("items"), true);
        auto* table = qobject_cast<TTableContentForm*>(ActiveForm());
        ASSERT_TRUE(table);
        for (TBaseQueryForm* document : {static_cast<TBaseQueryForm*>(query), static_cast<TBaseQueryForm*>(table)}) {
            ASSERT_EQ(document->ResultGrid()->GridModel()->rowCount(), 3);
            EXPECT_EQ(document->RecCountLabel()->text(), QStringLiteral("レコード: 1 / 3"));
        }

        (form.get()->*c.change)();
        form->UpdateStatusBar();
        for (TBaseQueryForm* document : {static_cast<TBaseQueryForm*>(query), static_cast<TBaseQueryForm*>(table)}) {
            SCOPED_TRACE(document == table ? "table" : "query");
            EXPECT_EQ(document->ResultGrid()->GridModel()->rowCount(), 0);
            EXPECT_EQ(document->RecCountLabel()->text(), QStringLiteral("レコード: (なし)"));
        }
        EXPECT_EQ(form->StatusPanelText(2), QString::fromUtf8(c.executionState));
    }
    EXPECT_TRUE(prompter.Messages().isEmpty());
}
