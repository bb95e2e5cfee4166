// The main window's frame around the work area: the three toolbars and their layout string,
// the docking of the tool windows with its stored layout, and the display options applied to
// the window, the tool windows and every tab.
#include "windows/MainFormM.h"

#include "core/AppOption.h"
#include "core/FontSubstitution.h"
#include "core/MainDataM.h"
#include "core/Prompter.h"
#include "documents/ContentFormM.h"
#include "windows/WorkSpacePageControl.h"

#include <QDockWidget>
#include <QToolBar>

#include <algorithm>

namespace {

struct TToolBarDef {
    const char* Name;
    const char* Caption;
    std::initializer_list<const char*> Items; // action names; "-" a separator
};

// In the order of the layout string.
const TToolBarDef kToolBars[] = {
    {"StandardToolBar", "標準",
     {"QueryNewAction", "QueryOpenAction", "QuerySaveAction", "QueryDeleteAction", "-", "DBConnectAction",
      "DBDisconnectAction", "-", "QueryResultAction", "ViewParamPanelAction", "QueryDesignAction", "-",
      "QueryExecuteAction", "QueryCancelAction"}},
    {"EditToolBar", "編集",
     {"EditUndoAction", "EditRedoAction", "-", "EditCutAction", "EditCopyAction", "EditPasteAction", "-",
      "EditCommentAction", "EditUnCommentAction", "-", "SearchFindAction", "SearchReplaceAction", "SearchTextAction",
      "-", "SearchHighlightAction", "ViewSplitEditorAction"}},
    {"ViewToolBar", "表示",
     {"ViewQueryExplorerAction", "ViewDatabaseExplorerAction", "ViewHistoryExplorerAction", "-", "ToolOptionAction",
      "HelpHelpAction"}},
};

const char* const kDockingLayoutPath = "DockingLayout";
constexpr int kDefaultDockWidth = 200;

// One entry of the layout string, as far as it could be read.
struct TToolBarPlace {
    bool Visible = true;
    int Left = 0;
    int Top = 0;
    bool Floating = false;
};

} // namespace

void TMainForm::CreateToolBars()
{
    for (const TToolBarDef& def : kToolBars) {
        auto* bar = new QToolBar(QString::fromUtf8(def.Caption), this);
        bar->setObjectName(QLatin1String(def.Name));
        bar->setToolTip(bar->windowTitle());
        bar->setIconSize(QSize(16, 16));
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // Commands not built yet are left out; a separator never starts the bar or follows
        // another.
        bool separatorDue = false;
        for (const char* item : def.Items) {
            if (qstrcmp(item, "-") == 0) {
                separatorDue = !bar->actions().isEmpty();
            } else if (QAction* action = Action(item)) {
                if (separatorDue)
                    bar->addSeparator();
                separatorDue = false;
                bar->addAction(action);
            }
        }
        addToolBar(Qt::TopToolBarArea, bar);
        m_toolBars << bar;
    }
}

QToolBar* TMainForm::ToolBarNamed(const char* name) const
{
    for (QToolBar* bar : m_toolBars)
        if (bar->objectName() == QLatin1String(name))
            return bar;
    return nullptr;
}

bool TMainForm::IsToolBarShown(const char* name) const
{
    const QToolBar* bar = ToolBarNamed(name);
    return bar && !bar->isHidden();
}

void TMainForm::ToggleToolBar(const char* name)
{
    if (QToolBar* bar = ToolBarNamed(name))
        bar->setHidden(!bar->isHidden());
}

void TMainForm::ShowDefaultToolBars()
{
    for (QToolBar* bar : m_toolBars)
        bar->setHidden(bar->objectName() == QLatin1String("ViewToolBar"));
}

// "true,11,2;true,303,2;false,627,2;": visibility, left and top in the toolbar area, and
// ",undocked" for a floating bar; one entry per bar in bar order.
QString TMainForm::ToolBarLayoutString() const
{
    QString text;
    for (QToolBar* bar : m_toolBars) {
        const QPoint position = bar->isFloating() ? bar->pos() : bar->geometry().topLeft() - QPoint(0, ToolBarAreaTop());
        text += QStringLiteral("%1,%2,%3%4;")
                    .arg(bar->isHidden() ? QStringLiteral("false") : QStringLiteral("true"))
                    .arg(position.x())
                    .arg(position.y())
                    .arg(bar->isFloating() ? QStringLiteral(",undocked") : QString());
    }
    return text;
}

int TMainForm::ToolBarAreaTop() const
{
    const QWidget* bar = menuWidget();
    return bar && !bar->isHidden() ? bar->geometry().bottom() + 1 : 0;
}

// Entries are read as far as they go: one without "," is skipped, a position that is not a
// number keeps the bar's current one. Docked bars are then laid out in rows of equal top, each
// row ordered by left. A bar cannot be made floating from here (Qt offers no call for it): one
// the user undocked stays so, one stored "undocked" is docked where its position puts it.
void TMainForm::ApplyToolBarLayout(const QString& layout)
{
    QList<TToolBarPlace> places;
    for (QToolBar* bar : m_toolBars) {
        const QPoint position = bar->geometry().topLeft() - QPoint(0, ToolBarAreaTop());
        places.append({!bar->isHidden(), position.x(), position.y(), bar->isFloating()});
    }
    qsizetype start = 0;
    for (int index = 0; index < m_toolBars.size() && layout.size() - start >= 2; ++index) {
        qsizetype end = layout.indexOf(u';', start);
        if (end < 0)
            end = layout.size();
        const QString entry = layout.mid(start, end - start);
        start = end + 1;
        const QStringList parts = entry.split(u',');
        if (parts.size() < 2)
            continue;
        TToolBarPlace& place = places[index];
        place.Visible = entry.startsWith(QStringLiteral("true"));
        if (parts.size() < 3)
            continue;
        bool ok = false;
        if (const int left = parts[1].trimmed().toInt(&ok); ok)
            place.Left = left;
        if (const int top = parts[2].trimmed().toInt(&ok); ok)
            place.Top = top;
        place.Floating = parts.mid(3).contains(QStringLiteral("undocked"));
    }

    QList<int> order;
    for (int i = 0; i < m_toolBars.size(); ++i)
        order << i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return places[a].Top != places[b].Top ? places[a].Top < places[b].Top : places[a].Left < places[b].Left;
    });
    int lastTop = 0;
    bool first = true;
    for (int i : order) {
        QToolBar* bar = m_toolBars[i];
        if (!bar->isFloating()) {
            removeToolBar(bar);
            if (!first && places[i].Top != lastTop)
                addToolBarBreak(Qt::TopToolBarArea);
            addToolBar(Qt::TopToolBarArea, bar);
            first = false;
            lastTop = places[i].Top;
        }
        bar->setHidden(!places[i].Visible);
    }
}

QList<QDockWidget*> TMainForm::ToolWindows() const
{
    QList<QDockWidget*> docks;
    for (const char* name : {"QueryExplorerForm", "DatabaseExplorerForm", "HistoryExplorerForm"})
        if (auto* dock = findChild<QDockWidget*>(QLatin1String(name), Qt::FindDirectChildrenOnly))
            docks << dock;
    return docks;
}

// The default: the query explorer on the left; the database and history explorers as one tab
// group on the right, the database explorer in front; 200 pixels wide.
void TMainForm::DockToolWindowsByDefault()
{
    auto* query = findChild<QDockWidget*>(QStringLiteral("QueryExplorerForm"), Qt::FindDirectChildrenOnly);
    auto* database = findChild<QDockWidget*>(QStringLiteral("DatabaseExplorerForm"), Qt::FindDirectChildrenOnly);
    auto* history = findChild<QDockWidget*>(QStringLiteral("HistoryExplorerForm"), Qt::FindDirectChildrenOnly);
    QList<QDockWidget*> sized;
    QList<int> widths;
    if (query) {
        query->setFloating(false);
        addDockWidget(Qt::LeftDockWidgetArea, query);
        sized << query;
    }
    if (database) {
        database->setFloating(false);
        addDockWidget(Qt::RightDockWidgetArea, database);
        sized << database;
    }
    if (history) {
        history->setFloating(false);
        if (database)
            tabifyDockWidget(database, history);
        else
            addDockWidget(Qt::RightDockWidgetArea, history);
        sized << history;
    }
    for (QDockWidget* dock : {query, history, database})
        if (dock)
            dock->hide();
    for (QDockWidget* dock : {query, history, database})
        if (dock)
            dock->show();
    if (database)
        database->raise();
    widths.fill(kDefaultDockWidth, sized.size());
    if (!sized.isEmpty())
        resizeDocks(sized, widths, Qt::Horizontal);
}

void TMainForm::RestoreDockLayout()
{
    TAppStorage& storage = MainData->AppStorage();
    const QString path = QLatin1String(kDockingLayoutPath);
    // Without a stored layout the windows stay in the default arrangement they were docked in;
    // a layout that cannot be read (damaged, of another version) gives that arrangement again.
    if (storage.ValueStored(path) && !restoreState(storage.ReadBinary(path)))
        DockToolWindowsByDefault();
}

void TMainForm::SaveDockLayout()
{
    MainData->AppStorage().WriteBinary(QLatin1String(kDockingLayoutPath), saveState());
}

// Only the deletion of the stored layout is written; the new layout is stored at exit.
void TMainForm::ResetLayout()
{
    TAppStorage& storage = MainData->AppStorage();
    storage.DeleteSubTree(QLatin1String(kDockingLayoutPath));
    storage.DeleteValue(QLatin1String(kDockingLayoutPath));
    for (QDockWidget* dock : ToolWindows())
        removeDockWidget(dock);
    DockToolWindowsByDefault();
    ShowDefaultToolBars();
}

void TMainForm::ViewResetLayoutActionExecute()
{
    if (ConfirmOkCancel(QStringLiteral("レイアウトを初期化します。よろしいですか？")))
        ResetLayout();
}

void TMainForm::ApplyOptions()
{
    setFont(SettingFont(font(), ApplicationOption.ViewGeneralFont, ApplicationOption.ViewGeneralFontSize));
    ExplorersApplyOptions();
    m_workSpacePageControl->setTabsClosable(ApplicationOption.GeneralShowCloseBox);
    for (TContentTabSheet* tab : ContentTabs())
        if (TContentForm* form = tab->Form())
            form->ApplyOptions();
}
