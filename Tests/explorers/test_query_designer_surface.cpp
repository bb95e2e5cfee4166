// The designer's diagram without a database: the menus of a link, a box and the empty diagram,
// the link and data source properties, aliases that the grid follows, and objects added from
// the add-object window with or without their links.
#include "ModalDriver.h"
#include "explorers/QueryDesignerLanguage.h"
#include "explorers/QueryDesignerSql.h"
#include "platform/querydesigner/QdAddObjectDialog.h"
#include "platform/querydesigner/QdDatasourcePropsDialog.h"
#include "platform/querydesigner/QdLinkPropsDialog.h"
#include "platform/querydesigner/QdSourceBox.h"
#include "platform/querydesigner/QdSurface.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

// Same printer as in the SQL tests: failed QString comparisons show the text quoted.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Returns the texts in menu order, so comparisons also check the order of the actions.
QStringList ActionTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << action->text();
    return texts;
}

// When no action has the text, records a failure without stopping the test and returns null.
QAction* ActionNamed(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    ADD_FAILURE() << "no action " << text.toStdString();
    return nullptr;
}

// One expression per grid row, in row order.
QStringList Expressions(const TQdQuery& query)
{
    QStringList expressions;
    for (const TQdColumn& column : query.Columns)
        expressions << column.Expression;
    return expressions;
}

class QueryDesignerSurface : public testing::Test {
protected:
    static void SetUpTestSuite() { RegisterQueryDesignerLanguage(); }

    // Each test gets fresh metadata callbacks, which the diagram reaches through the container for
    // tables, views, field names and relations.
    void SetUp() override
    {
        provider.OnGetTables = [](std::vector<TQdMetadataObject>& objects) {
            // Three tables in two schemas, one of them with a space in its name, plus one view.
            objects = {{{"public", "dept"}}, {{"public", "staff"}}, {{"sales", "order item"}}};
        };
        provider.OnGetViews = [](std::vector<TQdMetadataObject>& objects) { objects = {{{"public", "staff names"}}}; };
        // Field names depend on the SQL built through SetSelectAll. Text naming staff gives id,
        // name and dept_id, and so does the staff names view. Anything else gives id and name.
        // Text naming wide also gets c0 to c29, 32 fields in all.
        provider.OnGetSQLFieldNames = [](const QString& sql, QStringList& fields) {
            fields = sql.contains("staff") ? QStringList{"id", "name", "dept_id"} : QStringList{"id", "name"};
            for (int i = 0; sql.contains("wide") && i < 30; ++i)
                fields << QString("c%1").arg(i);
        };
        // Both dept and staff report the same single relation, dept.id to staff.dept_id; any other
        // name has none.
        provider.OnGetTableRelations = [](const QStringList& name, std::vector<TQdRelation>& relations) {
            if (name[0] == "dept" || name[0] == "staff")
                relations = {{{"public", "dept"}, {"id"}, {"public", "staff"}, {"dept_id"}}};
        };
        // An empty filter loads the whole list of objects before the surface reads it.
        container.LoadMetadataForFilter(QString());
        // These lambdas capture nothing and reach the static names, so field expressions,
        // references and SELECT text are written as PostgreSQL would need.
        surface.SetFieldExpression([](const TQdDataSource& s, const QString& field) { return names.Field(s, field); });
        surface.SetSourceReference([](const TQdDataSource& s) { return names.Reference(s); });
        surface.SetSelectAll([](const TQdObjectName& o) { return "SELECT * FROM " + names.Object(o); });
        // Refusals are collected so tests can check their messages in order.
        surface.SetErrorReporter([this](const QString& message) { errors << message; });
        // A shown window of fixed size gives the viewport real geometry for the hit tests and
        // popups below.
        surface.resize(900, 700);
        surface.show();
    }

    // Where the first link's line runs, in the diagram's viewport.
    QPoint LinkLinePoint() const
    {
        // The middle of the line, in scene coordinates, is mapped into viewport coordinates, the
        // ones LinkAt and context-menu events take.
        for (QGraphicsItem* item : surface.Diagram()->scene()->items()) {
            if (auto* line = dynamic_cast<QGraphicsLineItem*>(item))
                return surface.Diagram()->mapFromScene(line->line().center());
        }
        ADD_FAILURE() << "no link line";
        return QPoint();
    }

    // Ten pixels in from the viewport's top right corner, away from the boxes; the first test
    // checks this with LinkAt returning -1.
    QPoint EmptyPoint() const { return QPoint(surface.Diagram()->viewport()->width() - 10, 10); }

    // Right-clicks the viewport; `act` gets the menu that opens.
    void RightClick(const QPoint& at, const std::function<void(QMenu&)>& act)
    {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_TRUE(menu);
            shown = true;
            act(*menu);
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, surface.Diagram()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(surface.Diagram()->viewport(), &event);
        EXPECT_TRUE(shown);
    }

    // Static, so the capture-free lambdas in SetUp can use it.
    static inline const TQdNameWriter names{QStringLiteral("PostgreSQL")};
    TQdEventMetadataProvider provider;
    // Declared in construction order: the container is built on the provider, and the surface on
    // the container.
    TQdMetadataContainer container{provider};
    TQdSurface surface{container};
    QStringList errors;
};

// A right-click on a link offers its properties and its removal; on the empty diagram, adding
// objects.
TEST_F(QueryDesignerSurface, ALinksMenuEditsAndRemovesIt)
{
    // Boxes get ids 1 and 2 in the order they are added.
    surface.AddObject({"public", "dept"});
    surface.AddObject({"public", "staff"});
    surface.LinkFields(1, "id", 2, "dept_id");
    ASSERT_EQ(surface.Query().Links.size(), 1u);
    // LinkAt returns a link index, 0 for the only link, and -1 where there is no line.
    EXPECT_EQ(surface.LinkAt(LinkLinePoint()), 0);
    EXPECT_EQ(surface.LinkAt(EmptyPoint()), -1);

    // The handler is set before the dialog opens and runs once it shows; accepting applies the
    // ticked box.
    WhenModal<TQdLinkPropsDialog>([](TQdLinkPropsDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "リンク プロパティ");
        dialog->AllFromRightBox()->setChecked(true);
        dialog->accept();
    });
    RightClick(LinkLinePoint(), [](QMenu& menu) {
        EXPECT_EQ(ActionTexts(menu), QStringList({"リンク プロパティ", "削除"}));
        ActionNamed(menu, "リンク プロパティ")->trigger();
    });
    // Only the right-side flag changed.
    EXPECT_TRUE(surface.Query().Links[0].AllFromRight);
    EXPECT_FALSE(surface.Query().Links[0].AllFromLeft);

    // Cancel keeps the link as it was; OK takes a written join condition.
    std::unique_ptr<QMenu> menu(surface.CreateLinkMenu(0, nullptr));
    WhenModal<TQdLinkPropsDialog>([](TQdLinkPropsDialog* dialog) {
        dialog->AllFromLeftBox()->setChecked(true);
        dialog->reject();
    });
    ActionNamed(*menu, "リンク プロパティ")->trigger();
    EXPECT_FALSE(surface.Query().Links[0].AllFromLeft);
    WhenModal<TQdLinkPropsDialog>([](TQdLinkPropsDialog* dialog) {
        // The condition is stored without its surrounding spaces.
        dialog->ExpressionEdit()->setText(" public.dept.id >= public.staff.dept_id ");
        dialog->accept();
    });
    ActionNamed(*menu, "リンク プロパティ")->trigger();
    EXPECT_EQ(surface.Query().Links[0].Expression, "public.dept.id >= public.staff.dept_id");

    int changed = 0;
    // Removal signals QueryChanged exactly once and leaves both boxes in place.
    QObject::connect(&surface, &TQdSurface::QueryChanged, [&changed] { ++changed; });
    RightClick(LinkLinePoint(), [](QMenu& menu) { ActionNamed(menu, "削除")->trigger(); });
    EXPECT_TRUE(surface.Query().Links.empty());
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(surface.Query().Sources.size(), 2u);

    // Empty space offers only adding objects.
    RightClick(EmptyPoint(), [](QMenu& menu) { EXPECT_EQ(ActionTexts(menu), QStringList({"オブジェクトの追加"})); });
}

// A box's alias is what the grid's expressions call it: a new alias renames them, a name
// another box goes by is refused, and removing the box takes its rows along.
TEST_F(QueryDesignerSurface, ABoxsAliasIsFollowedByTheGridAndItsRemovalTakesItsRows)
{
    surface.AddObject({"public", "dept"});
    surface.AddObject({"public", "dept"});
    // The second copy of the same object gets the object's name with _1.
    ASSERT_EQ(surface.Query().Sources[1].Alias, "dept_1");
    // Ticking a field adds a grid row whose expression uses the box's name: the schema-qualified
    // name for the first box, the alias for the second.
    surface.SetFieldOutput(1, "id", true);
    surface.SetFieldOutput(2, "name", true);
    EXPECT_EQ(Expressions(surface.Query()), QStringList({"\"public\".dept.id", "dept_1.name"}));

    std::unique_ptr<QMenu> menu(surface.CreateSourceMenu(2, nullptr));
    EXPECT_EQ(ActionTexts(*menu), QStringList({"データソース プロパティ", "削除"}));
    WhenModal<TQdDatasourcePropsDialog>([](TQdDatasourcePropsDialog* dialog) {
        EXPECT_EQ(dialog->AliasEdit()->text(), "dept_1");
        // An alias with a space is written quoted in the expressions.
        dialog->AliasEdit()->setText("部署 2");
        dialog->accept();
    });
    ActionNamed(*menu, "データソース プロパティ")->trigger();
    QCoreApplication::processEvents();   // the menu's commands run once it has closed
    EXPECT_EQ(surface.Query().Sources[1].Alias, "部署 2");
    EXPECT_EQ(Expressions(surface.Query()), QStringList({"\"public\".dept.id", "\"部署 2\".name"}));

    // Without an alias the second copy would go by the first one's name.
    EXPECT_FALSE(surface.SetSourceAlias(2, ""));
    // Box 1 may not take the alias box 2 already uses. Each refusal reports the name that would
    // clash and leaves the alias as it was.
    EXPECT_FALSE(surface.SetSourceAlias(1, "部署 2"));
    EXPECT_EQ(errors, QStringList({"無効なオブジェクト名: dept", "無効なオブジェクト名: 部署 2"}));
    EXPECT_EQ(surface.Query().Sources[1].Alias, "部署 2");
    // Once box 1 is called d, box 2 can drop its alias and go back to the full object name.
    EXPECT_TRUE(surface.SetSourceAlias(1, "d"));
    EXPECT_TRUE(surface.SetSourceAlias(2, ""));
    EXPECT_EQ(Expressions(surface.Query()), QStringList({"d.id", "\"public\".dept.name"}));

    // The menu still belongs to box 2, so deleting removes that box and its grid row, leaving only
    // d.id.
    ActionNamed(*menu, "削除")->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(surface.Query().Sources.size(), 1u);
    EXPECT_EQ(Expressions(surface.Query()), QStringList({"d.id"}));
}

// The add-object window lists tables and views by schema and adds the chosen ones, linked
// along their foreign keys when its check box says so.
TEST_F(QueryDesignerSurface, TheAddObjectWindowAddsTheChosenObjects)
{
    // The dialog is rejected only after act has run; objects added with its Add button stay on the
    // diagram.
    const auto addFromWindow = [this](const std::function<void(TQdAddObjectDialog*)>& act) {
        WhenModal<TQdAddObjectDialog>([act](TQdAddObjectDialog* dialog) {
            act(dialog);
            dialog->reject();
        });
        std::unique_ptr<QMenu> menu(surface.CreateDiagramMenu(nullptr));
        ActionNamed(*menu, "オブジェクトの追加")->trigger();
    };
    const auto items = [](const QListWidget* list) {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts << list->item(row)->text();
        return texts;
    };
    // Sets every row's selection, so rows not named are deselected.
    const auto select = [](QListWidget* list, const QStringList& texts) {
        for (int row = 0; row < list->count(); ++row)
            list->item(row)->setSelected(texts.contains(list->item(row)->text()));
    };

    addFromWindow([&](TQdAddObjectDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "オブジェクトを作成");
        EXPECT_GE(dialog->minimumWidth(), 430);
        EXPECT_GE(dialog->minimumHeight(), 430);
        EXPECT_EQ(dialog->Pages()->tabText(0), "テーブル");
        EXPECT_EQ(dialog->Pages()->tabText(1), "ビュー");
        EXPECT_EQ(dialog->AddRelationsBox()->text(), "外部キーからリンクを作成");
        EXPECT_FALSE(dialog->AddRelationsBox()->isChecked());
        EXPECT_EQ(dialog->SchemaFilter()->itemText(0), "すべてのオブジェクト");
        // With all objects shown, the items carry their schema; filtered to one schema, the schema
        // is dropped.
        EXPECT_EQ(items(dialog->List(TQdObjectKind::Table)),
                  QStringList({"public.dept", "public.staff", "sales.order item"}));
        EXPECT_EQ(items(dialog->List(TQdObjectKind::View)), QStringList({"public.staff names"}));
        dialog->SchemaFilter()->setCurrentText("sales");
        EXPECT_EQ(items(dialog->List(TQdObjectKind::Table)), QStringList({"order item"}));
        // Changing the filter leaves nothing selected, so Add is disabled.
        EXPECT_FALSE(dialog->AddButton()->isEnabled());
        dialog->SchemaFilter()->setCurrentIndex(0);
        select(dialog->List(TQdObjectKind::Table), {"public.dept", "public.staff"});
        dialog->AddButton()->click();
    });
    // Two boxes, and no link, since the check box was off.
    ASSERT_EQ(surface.Query().Sources.size(), 2u);
    EXPECT_TRUE(surface.Query().Links.empty());

    addFromWindow([&](TQdAddObjectDialog* dialog) {
        // With the check box on, the new staff box, alias staff_1, is linked to dept along the
        // relation: dept (id 1) on the left, the new box (id 3) on the right. The existing staff
        // box gets no link, and neither does the view, which has no relations.
        dialog->AddRelationsBox()->setChecked(true);
        select(dialog->List(TQdObjectKind::Table), {"public.staff"});
        dialog->AddButton()->click();
        dialog->Pages()->setCurrentIndex(1);
        select(dialog->List(TQdObjectKind::View), {"public.staff names"});
        dialog->AddButton()->click();
    });
    ASSERT_EQ(surface.Query().Sources.size(), 4u);
    EXPECT_EQ(surface.Query().Sources[2].Alias, "staff_1");
    EXPECT_EQ(surface.Query().Sources[3].Object, (TQdObjectName{"public", "staff names"}));
    ASSERT_EQ(surface.Query().Links.size(), 1u);
    EXPECT_EQ(surface.Query().Links[0].Left, 1);
    EXPECT_EQ(surface.Query().Links[0].Right, 3);
    EXPECT_EQ(surface.Query().Links[0].RightField, "dept_id");
}

// A box of many fields stays at most 200 high and scrolls its list: the rows, their check boxes
// and the ends of links follow.
TEST_F(QueryDesignerSurface, ABoxOfManyFieldsScrollsThem)
{
    surface.AddObject({"public", "dept"});
    surface.AddObject({"public", "wide"});
    const TQdSourceBox* box = surface.Box(2);
    ASSERT_TRUE(box);
    // The box is capped at MaxHeight and has a fixed width.
    EXPECT_LE(box->boundingRect().height(), TQdSourceBox::MaxHeight);
    EXPECT_EQ(box->boundingRect().width(), TQdSourceBox::Width);
    // Box-local points five pixels into the first and last shown rows, mapped to the scene.
    const QPointF firstRow = box->mapToScene(QPointF(50, TQdSourceBox::HeaderHeight + 5));
    const QPointF lastRow = box->mapToScene(
        QPointF(50, TQdSourceBox::HeaderHeight + TQdSourceBox::RowHeight * (TQdSourceBox::ShownRows - 1) + 5));
    EXPECT_EQ(box->FieldAt(firstRow), "id");
    surface.LinkFields(1, "id", 2, "c20");
    const auto anchorY = [&] { return surface.Box(2)->FieldAnchor("c20", 0).y(); };
    // c20 is out of view, so its link end sits at the box's bottom edge.
    EXPECT_EQ(anchorY(), surface.Box(2)->sceneBoundingRect().bottom());   // below the shown rows

    // Rows run id, name, c0 and onward, so a scroll of 20 puts index 20, c18, first. The last
    // shown row then holds c26, nine rows in all.
    surface.Box(2)->ScrollFields(20);
    box = surface.Box(2);
    EXPECT_EQ(box->FieldAt(firstRow), "c18");
    EXPECT_EQ(box->FieldAt(lastRow), "c26");
    // c20 is now the third shown row, so its anchor is the row top plus two rows and half a row.
    EXPECT_EQ(anchorY(), firstRow.y() - 5 + TQdSourceBox::RowHeight * 2 + TQdSourceBox::RowHeight / 2);
    // 100 is clamped, so the last field, c29, ends up in the last shown row.
    surface.Box(2)->ScrollFields(100);   // stops at the end of the list
    EXPECT_EQ(surface.Box(2)->FieldAt(lastRow), "c29");
    // Scrolling back past the start stops at the first field.
    surface.Box(2)->ScrollFields(-100);
    EXPECT_EQ(surface.Box(2)->FieldAt(firstRow), "id");

    // A click on a shown row's check box ticks the field of that row.
    surface.Box(2)->ScrollFields(5);
    QGraphicsView* view = surface.Diagram();
    // The first shown row's check box, mapped from box coordinates to the scene and then to the
    // viewport.
    const QPoint check = view->mapFromScene(surface.Box(2)->mapToScene(surface.Box(2)->CheckRect(0).center()));
    QMouseEvent press(QEvent::MouseButtonPress, check, view->viewport()->mapToGlobal(check), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &press);
    EXPECT_TRUE(surface.IsFieldOutput(2, "c3"));   // id, name, c0 ... scrolled by five
}

} // namespace
