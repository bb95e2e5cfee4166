// The database explorer's window: its parts, options, connection events, the roots and the
// schema focus, node images and the tree's mouse, key and focus events.
#include "explorers/DatabaseExplorerFormM.h"

#include "Common/StrCnv.h"
#include "core/AppOption.h"
#include "core/MainDataM.h"
#include "explorers/DBExplorerImages.h"
#include "explorers/DBLoaderFrame.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

// The form of the process; the constructor sets it and the destructor clears it only while it
// still points at that form.
TDatabaseExplorerForm* DatabaseExplorerForm = nullptr;

namespace {

// The schema tree: a mouse press first tells the window which node it hit, so the context menu
// of that node is chosen before the menu shows.
class TSchemaTreeView : public QTreeView {
public:
    TSchemaTreeView(TDatabaseExplorerForm& form, QWidget* parent) : QTreeView(parent), m_form(form) {}

protected:
    // The form hears of the press before the base handler runs, so the context menu is picked from
    // the node under the mouse before Qt asks for it.
    void mousePressEvent(QMouseEvent* event) override
    {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid()) {
            m_form.TreeViewMouseDown(index);
            // A right click focuses the node under the mouse, so the commands act on it.
            if (event->button() == Qt::RightButton)
                setCurrentIndex(index);
        }
        // The base handler still runs, so selection, focus and the expand arrows behave as usual.
        QTreeView::mousePressEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // The base handler runs first, so a double click on a folder still toggles it; the form
        // then inserts only for the kinds it accepts.
        QTreeView::mouseDoubleClickEvent(event);
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid())
            m_form.TreeViewDblClick(index, event->modifiers());
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Insert, Return and Enter on any focused node are consumed here, so Return on a folder
        // never reaches the base navigation.
        if (m_form.TreeViewKeyDown(event->key()))
            return;
        QTreeView::keyPressEvent(event);
    }

private:
    TDatabaseExplorerForm& m_form;
};

} // namespace

TDatabaseExplorerForm::TDatabaseExplorerForm(QWidget* parent)
    : TExplorerForm(QStringLiteral("DatabaseExplorerForm"), QStringLiteral("データベース"), parent)
{
    // CreateComponents must come first: ApplyOptions reads the tree view and ReadInsertionButtons
    // the buttons it creates.
    DatabaseExplorerForm = this;
    CreateComponents();
    CreateFolderActions();
    CreateObjectActions();
    // Several windows follow the connection (the query designer too): each adds its receiver.
    if (MainData) {
        // The tree is built and emptied only through these events; without a data module it stays
        // empty.
        connect(MainData, &TMainData::OnConnect, this, &TDatabaseExplorerForm::MainDataConnect);
        connect(MainData, &TMainData::OnDisconnect, this, &TDatabaseExplorerForm::MainDataDisconnect);
    }
    ApplyOptions();
    ReadInsertionButtons();
}

TDatabaseExplorerForm::~TDatabaseExplorerForm()
{
    // The button states are written while the buttons still exist.
    WriteInsertionButtons();
    if (DatabaseExplorerForm == this)
        DatabaseExplorerForm = nullptr;
}

void TDatabaseExplorerForm::CreateComponents()
{
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Vertical, body);
    layout->addWidget(m_splitter);

    m_model = new TDBTreeModel(this);
    m_model->Images = DBExplorerImageList();
    // Images are asked per node at paint time, so a change of CurrentSchema shows as soon as the
    // schema nodes repaint.
    m_model->ImageIndexOf = [this](const TDBTreeData& data) { return ImageIndexOf(data); };
    m_treeView = new TSchemaTreeView(*this, m_splitter);
    m_treeView->setObjectName(QStringLiteral("TreeView"));
    m_treeView->setHeaderHidden(true);
    m_treeView->setUniformRowHeights(true);
    m_treeView->setModel(m_model);
    // Custom policy: the view only emits customContextMenuRequested and the lambda below picks the
    // menu.
    m_treeView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_treeView, &QTreeView::expanded, this, &TDatabaseExplorerForm::TreeViewExpanding);
    // A click beside the nodes shows the menu of the node pressed last: the press chose it.
    connect(m_treeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        // No menu is shown after a press on the database root or a schema, or after ClearTrees
        // reset the choice.
        if (m_treePopupMenu)
            m_treePopupMenu->popup(m_treeView->viewport()->mapToGlobal(position));
    });
    // setModel gives the view a new selection model, so currentChanged can only be connected after
    // it.
    AttachTreeChange();

    m_splitter->addWidget(m_treeView);
    m_splitter->addWidget(CreateColumnList(m_splitter));
    // Initial heights in pixels: 250 for the tree, 350 for the column list and its buttons.
    m_splitter->setSizes({250, 350});
    setWidget(body);

    // Loads that found the connection busy are retried while any wait.
    m_pendingTimer = new QTimer(this);
    // Every 50 ms RunPendingLoads checks the connection; the timer runs only while loads wait.
    m_pendingTimer->setInterval(50);
    connect(m_pendingTimer, &QTimer::timeout, this, &TDatabaseExplorerForm::RunPendingLoads);
}

void TDatabaseExplorerForm::ApplyOptions()
{
    ApplyWindowFont();
    m_autoExpand = ApplicationOption.DBExpAutoExpandTree;
    // Hot tracking: the node under the mouse is highlighted.
    m_treeView->setMouseTracking(m_autoExpand);
    // Hover is enabled together with tracking, or the view would not highlight the row under the
    // mouse.
    m_treeView->viewport()->setAttribute(Qt::WA_Hover, m_autoExpand);
}

void TDatabaseExplorerForm::MainDataConnect(QObject*)
{
    // The flag drops before the reload so type names are not read from the old connection.
    TypeNamesLoaded = false;
    BuildRootNodes();
    LoadProviderTypes();
}

void TDatabaseExplorerForm::MainDataDisconnect(QObject*)
{
    ClearTrees();
}

void TDatabaseExplorerForm::ClearTrees()
{
    // Waiting loads are dropped before the model is cleared, and the node pointers and menu choice
    // reset, since Clear destroys every node.
    m_pendingLoads.clear();
    m_pendingTimer->stop();
    FavoritesNode = nullptr;
    DatabaseNode = nullptr;
    m_treePopupMenu = nullptr;
    m_model->Clear();
    ClearColumns();
}

void TDatabaseExplorerForm::ClearColumns()
{
    m_columnModel->Clear();
    // ColumnObject treats the reset object as none, so the column commands see no object.
    m_columnObject = TDBTreeData();
    m_pendingColumns = false;
    ColumnRowIndex = 0;
}

void TDatabaseExplorerForm::BuildRootNodes()
{
    CurrentSchema.clear();
    {
        // The frame only holds back repaints and focus events while the roots are rebuilt; it
        // closes no rowset.
        TDBLoaderFrame frame(*this, false);
        m_pendingLoads.clear();
        m_pendingTimer->stop();
        m_model->Clear();
        FavoritesNode = m_model->AddRoot({QString(), DBNodeCaption(ntFavorites), ntFavorites, QString()});
        DatabaseNode = m_model->AddRoot({QString(), DBNodeCaption(ntDatabase), ntDatabase, QString()});
    }
    ClearColumns();
    // The frame has ended here, so focusing fires TreeViewChange and the expansion below runs the
    // schema loader through TreeViewExpanding.
    FocusNode(DatabaseNode);
    m_treeView->expand(m_model->IndexOf(DatabaseNode));
    // When the schema load was deferred, only the waiting child exists and no schema is focused; a
    // failure to get the default schema leaves CurrentSchema empty.
    try {
        SelectSchemaNode(MainData->GetDefaultSchemaName());
    } catch (const std::exception&) {
    }
}

void TDatabaseExplorerForm::SelectSchemaNode(const QString& name)
{
    if (!DatabaseNode)
        return;
    // Both sides are compared in ASCII upper case, so "dbo" finds the node "DBO"; CurrentSchema
    // keeps the name as passed in.
    const QString wanted = AsciiUpper(name);
    for (const auto& child : DatabaseNode->Children) {
        if (!child->Placeholder && AsciiUpper(child->Data.ObjectName) == wanted) {
            FocusNode(child.get());
            CurrentSchema = name;
            return;
        }
    }
}

TDBTreeNode* TDatabaseExplorerForm::FocusedNode() const
{
    TDBTreeNode* node = m_model->NodeOf(m_treeView->currentIndex());
    // The waiting child counts as no focus, so commands never act on it.
    return node && !node->Placeholder ? node : nullptr;
}

void TDatabaseExplorerForm::FocusNode(TDBTreeNode* node)
{
    m_treeView->setCurrentIndex(m_model->IndexOf(node));
}

int TDatabaseExplorerForm::ImageIndexOf(const TDBTreeData& data) const
{
    switch (data.NodeType) {
    case ntSchema:
        // With an empty CurrentSchema every schema gets image 3.
        return AsciiUpper(data.ObjectName) == AsciiUpper(CurrentSchema) && !CurrentSchema.isEmpty() ? 2 : 3;
    case ntTableFolder:
    case ntViewFolder:
    case ntSynonymFolder:
    case ntProcFolder:
        return int(data.NodeType) + 1;
    default:
        return int(data.NodeType);
    }
}

void TDatabaseExplorerForm::TreeViewExpanding(const QModelIndex& index)
{
    // Expansions made inside a loader, or by DeferLoad, must not start another load of the same
    // node.
    if (m_loading)
        return;
    TDBTreeNode* node = m_model->NodeOf(index);
    if (!node || node->Placeholder)
        return;
    if (!MainData || !MainData->IsConnected()) {
        // Without a connection the node folds back, since there is nothing to load.
        m_treeView->collapse(index);
        return;
    }
    // A node that already has children is not loaded again by expanding it.
    if (DBNodeHasChildrenMark(node->Data.NodeType) && node->Children.empty())
        RunLoaderOf(node);
}

// Only the roots, schemas and the four folders have loaders; object nodes fall through and nothing
// happens.
void TDatabaseExplorerForm::RunLoaderOf(TDBTreeNode* node)
{
    switch (node->Data.NodeType) {
    case ntFavorites:
        LoadFavorites(node);
        break;
    case ntDatabase:
        LoadSchemas(node);
        break;
    case ntSchema:
        AddObjectFolders(node);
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
    case ntProcFolder:
        LoadProcedures(node);
        break;
    default:
        break;
    }
}

void TDatabaseExplorerForm::TreeViewChange(const QModelIndex& current)
{
    // The column list follows the focus first; the expansion after it may start a load through
    // TreeViewExpanding.
    ShowObjectColumns();
    // Focus expands the node when the options ask for it.
    if (m_autoExpand && current.isValid() && !m_treeView->isExpanded(current))
        m_treeView->expand(current);
}

void TDatabaseExplorerForm::TreeViewMouseDown(const QModelIndex& index)
{
    const TDBTreeNode* node = m_model->NodeOf(index);
    if (!node || node->Placeholder)
        return;
    // A press on the waiting child keeps the menu chosen before.
    m_treePopupMenu = MenuOfKind(node->Data.NodeType);
}

void TDatabaseExplorerForm::AttachTreeChange()
{
    // Guarded, so a second attach does not connect twice; DetachTreeChange resets the handle to
    // let it connect again.
    if (!m_treeChange)
        m_treeChange = connect(m_treeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
                               [this](const QModelIndex& current) { TreeViewChange(current); });
}

void TDatabaseExplorerForm::DetachTreeChange()
{
    disconnect(m_treeChange);
    m_treeChange = {};
}
