// The designer command of the main window: enabled with a connection and a query tab, it
// designs from the active editor's selection; OK puts the SQL in place of the selection (at the
// caret when nothing was selected), Cancel changes nothing.
#include "MainFormTestKit.h"

#include "documents/QueryContentFormM.h"
#include "editor/VgEditor.h"
#include "explorers/QueryDesignerFormM.h"
#include "platform/querydesigner/QdSurface.h"

#include <QAction>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>

using namespace MainFormTestKit;

namespace {

class QueryDesignerCommand : public MainFormFixture {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        designer = std::make_unique<TQueryDesignerForm>();
        QueryDesignerForm = designer.get();
        target = MakeTargetDatabase(folder);
        form->NewUntitledQuery();
    }
    void TearDown() override
    {
        QueryDesignerForm = nullptr;
        designer.reset();
        MainFormFixture::TearDown();
    }

    bool DesignEnabled()
    {
        form->ActionListUpdate();
        return form->Action("QueryDesignAction")->isEnabled();
    }

    // Runs the command; `act` runs in the designer, whose OK or Cancel button closes it.
    void Design(const std::function<void()>& act, bool ok)
    {
        QTimer::singleShot(0, designer.get(), [this, act, ok] {
            if (act)
                act();
            (ok ? designer->OkButton : designer->CancelButton)->click();
        });
        form->Action("QueryDesignAction")->trigger();
    }

    std::unique_ptr<TQueryDesignerForm> designer;
    QString target;
};

TEST_F(QueryDesignerCommand, NeedsAConnection)
{
    EXPECT_FALSE(DesignEnabled());
    data->Connect(NativeConnectionString(target));
    EXPECT_TRUE(DesignEnabled());
}

TEST_F(QueryDesignerCommand, OkWithoutASelectionInsertsAtTheCaret)
{
    data->Connect(NativeConnectionString(target));
    TQueryContentForm* query = form->GetActiveQueryForm();
    query->SetSQLText("-- before\n-- after");
    TVgEditor* editor = query->ActiveEditor();
    QTextCursor caret(editor->document());
    caret.movePosition(QTextCursor::Down);
    editor->setTextCursor(caret);
    ASSERT_TRUE(DesignEnabled());
    Design([this] {
        EXPECT_TRUE(designer->GetSQL().isEmpty());
        designer->QueryBuilder->AddObject({QString(), "items"});
        designer->QueryBuilder->SetFieldOutput(1, "name", true);
    }, true);
    EXPECT_EQ(editor->toPlainText(), "-- before\nSELECT\n  items.name\nFROM\n  items-- after");
}

TEST_F(QueryDesignerCommand, CancelLeavesTheSelectionAsItWas)
{
    data->Connect(NativeConnectionString(target));
    TQueryContentForm* query = form->GetActiveQueryForm();
    query->SetSQLText("SELECT id FROM items WHERE id > 1");
    TVgEditor* editor = query->ActiveEditor();
    editor->selectAll();
    Design([this] {
        ASSERT_EQ(designer->QueryBuilder->Query().Sources.size(), 1u);
        EXPECT_EQ(designer->QueryBuilder->Query().Columns[1].Criteria, "> 1");
        designer->QueryBuilder->AddObject({QString(), "items"});
    }, false);
    EXPECT_EQ(editor->toPlainText(), "SELECT id FROM items WHERE id > 1");
}

} // namespace
