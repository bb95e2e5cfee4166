// The folder commands of the database explorer (refresh, set and clear the name filter), their
// menus, the menu of each node kind (objects too), and the enabling of the clear-filter commands.
#include "explorers/DatabaseExplorerFormM.h"

#include "core/Prompter.h"

#include <QAction>
#include <QMenu>

namespace {

// Command is converted to TFolderCommand when each action is made.
struct TFolderActionSpec {
    const char* Name;
    const char16_t* Caption;
    TDBNodeType Kind;
    int Command; // 0 refresh, 1 set the filter, 2 clear it
};

// The favourites folder gets only a refresh; each of the four object folders gets a refresh, a
// set-filter and a clear-filter command. FindFolderAction looks actions up by these names.
constexpr TFolderActionSpec kFolderActions[] = {
    {"RefreshFavoriteTreeAction", u"最新の情報に更新", ntFavorites, 0},
    {"RefreshTableTreeAction", u"最新の情報に更新", ntTableFolder, 0},
    {"RefreshViewTreeAction", u"最新の情報に更新", ntViewFolder, 0},
    {"RefreshSynonymTreeAction", u"最新の情報に更新", ntSynonymFolder, 0},
    {"RefreshProcTreeAction", u"最新の情報に更新", ntProcFolder, 0},
    {"ApplyFilterTableTreeAction", u"フィルタの設定...", ntTableFolder, 1},
    {"ApplyFilterViewTreeAction", u"フィルタの設定...", ntViewFolder, 1},
    {"ApplyFilterSynonymTreeAction", u"フィルタの設定...", ntSynonymFolder, 1},
    {"ApplyFilterProcTreeAction", u"フィルタの設定...", ntProcFolder, 1},
    {"ClearFilterTableTreeAction", u"フィルタの解除", ntTableFolder, 2},
    {"ClearFilterViewTreeAction", u"フィルタの解除", ntViewFolder, 2},
    {"ClearFilterSynonymTreeAction", u"フィルタの解除", ntSynonymFolder, 2},
    {"ClearFilterProcTreeAction", u"フィルタの解除", ntProcFolder, 2},
};

} // namespace

void TDatabaseExplorerForm::CreateFolderActions()
{
    // Each action goes to the window, into m_folderActions, and to a handler. All actions must
    // exist before the menus are built, because NewFolderMenu and FindFolderAction search
    // m_folderActions.
    for (const TFolderActionSpec& spec : kFolderActions) {
        auto* action = new QAction(QString::fromUtf16(spec.Caption), this);
        action->setObjectName(QString::fromLatin1(spec.Name));
        addAction(action);
        const TFolderAction folderAction{action, spec.Kind, TFolderCommand(spec.Command)};
        m_folderActions.push_back(folderAction);
        // The lambda holds its own copy of the entry, so it does not depend on where
        // m_folderActions keeps its elements.
        connect(action, &QAction::triggered, this, [this, folderAction] { RunFolderAction(folderAction); });
    }
    m_favoritePopupMenu = new QMenu(this);
    m_favoritePopupMenu->setObjectName(QStringLiteral("FavoritePopupMenu"));
    m_favoritePopupMenu->addAction(FindFolderAction(QStringLiteral("RefreshFavoriteTreeAction")));
    // Each menu refreshes the clear-filter commands' enabled states just before it opens.
    connect(m_favoritePopupMenu, &QMenu::aboutToShow, this, &TDatabaseExplorerForm::UpdateFolderActions);
    m_tablePopupMenu = NewFolderMenu("TablePopupMenu", ntTableFolder);
    m_viewPopupMenu = NewFolderMenu("ViewPopupMenu", ntViewFolder);
    m_synonymPopupMenu = NewFolderMenu("SynonymPopupMenu", ntSynonymFolder);
    m_procPopupMenu = NewFolderMenu("ProcPopupMenu", ntProcFolder);
}

// Set filter, clear filter, a separator, refresh.
QMenu* TDatabaseExplorerForm::NewFolderMenu(const char* name, TDBNodeType kind)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(name));
    // Commands are added in this fixed order, whatever their order in kFolderActions.
    for (TFolderCommand command : {TFolderCommand::ApplyFilter, TFolderCommand::ClearFilter, TFolderCommand::Refresh}) {
        if (command == TFolderCommand::Refresh)
            menu->addSeparator();
        for (const TFolderAction& folderAction : m_folderActions)
            if (folderAction.Kind == kind && folderAction.Command == command)
                menu->addAction(folderAction.Action);
    }
    connect(menu, &QMenu::aboutToShow, this, &TDatabaseExplorerForm::UpdateFolderActions);
    return menu;
}

QAction* TDatabaseExplorerForm::FindFolderAction(const QString& name) const
{
    for (const TFolderAction& folderAction : m_folderActions)
        if (folderAction.Action->objectName() == name)
            return folderAction.Action;
    // Null when no action has that object name.
    return nullptr;
}

QMenu* TDatabaseExplorerForm::MenuOfKind(TDBNodeType kind) const
{
    // Tables, views and synonyms share one node menu; any kind not listed has no menu.
    switch (kind) {
    case ntFavorites:
        return m_favoritePopupMenu;
    case ntTableFolder:
        return m_tablePopupMenu;
    case ntViewFolder:
        return m_viewPopupMenu;
    case ntSynonymFolder:
        return m_synonymPopupMenu;
    case ntProcFolder:
        return m_procPopupMenu;
    case ntTable:
    case ntView:
    case ntSynonym:
        return m_tableNodePopupMenu;
    case ntProcedure:
        return m_procNodePopupMenu;
    default:
        return nullptr;
    }
}

void TDatabaseExplorerForm::RunFolderAction(const TFolderAction& folderAction)
{
    TDBTreeNode* node = FocusedNode();
    if (!node)
        return;
    // The filter changes only when the focused node is of the action's kind.
    const bool ownKind = node->Data.NodeType == folderAction.Kind;
    if (ownKind && folderAction.Command == TFolderCommand::ApplyFilter) {
        QString filter = node->Data.Filter;
        // Cancel keeps the filter as it was; the folder is reloaded either way.
        if (Prompter().InputText(QStringLiteral("フィルタの設定"),
                                 QStringLiteral("フィルタ条件(部分一致)を入力してください。"), filter, false))
            node->Data.Filter = filter;
    } else if (ownKind && folderAction.Command == TFolderCommand::ClearFilter) {
        node->Data.Filter.clear();
    }
    // Every command ends in a reload of the focused node by the action's kind; ntProcFolder falls
    // to the default, LoadProcedures.
    switch (folderAction.Kind) {
    case ntFavorites:
        LoadFavorites(node);
        break;
    case ntTableFolder:
        LoadTables(node);
        break;
    case ntViewFolder:
        LoadViews(node);
        break;
    case ntSynonymFolder:
        LoadSynonyms(node);
        break;
    default:
        LoadProcedures(node);
        break;
    }
}

void TDatabaseExplorerForm::UpdateFolderActions()
{
    const TDBTreeNode* node = FocusedNode();
    // Only clear-filter commands change state here; the refresh and set-filter commands keep
    // theirs.
    for (const TFolderAction& folderAction : m_folderActions) {
        if (folderAction.Command != TFolderCommand::ClearFilter)
            continue;
        // The synonyms' clear-filter command is always on.
        const bool enabled = folderAction.Kind == ntSynonymFolder
                             || (node && node->Data.NodeType == folderAction.Kind && !node->Data.Filter.isEmpty());
        folderAction.Action->setEnabled(enabled);
    }
}
