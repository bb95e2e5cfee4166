/*
 * Builds the query explorer dock: a vertical splitter with a folder tree above a file list, the
 * list following the tree's selection. Filtering, hints and rename checks are handed to the list
 * as callbacks, which read ApplicationOption each time they run. Double clicks and the context
 * menu open, rename, delete and create items. The "New" submenu is rebuilt before each showing,
 * and creation waits on a timer for the new item to appear. The constructor ends in ClearRoot, so
 * the views stay disabled until SetRoot, and the global QueryExplorerForm points at the live form.
 */
#include "explorers/QueryExplorerFormM.h"

#include "core/AppOption.h"
#include "core/MainFormIntf.h"
#include "core/Prompter.h"
#include "explorers/QueryExplorerItems.h"
#include "explorers/QueryExplorerNewItems.h"
#include "platform/shellviews/ShellFileList.h"
#include "platform/shellviews/ShellFolderTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QStandardPaths>
#include <QTimer>

// Set by the constructor and cleared by the destructor only while it still points at that form.
TQueryExplorerForm* QueryExplorerForm = nullptr;

namespace {

// How long a created item may take to reach the list before it is no longer looked for.
const int kFindCreatedTries = 40;
const int kFindCreatedIntervalMs = 50;

QString DocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty or missing Documents location falls back to the home folder.
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace

TQueryExplorerForm::TQueryExplorerForm(QWidget* parent)
    : TExplorerForm(QStringLiteral("QueryExplorerForm"), QStringLiteral("クエリー"), parent)
{
    QueryExplorerForm = this;
    Splitter = new QSplitter(Qt::Vertical, this);
    ExplorerTree = new TShellFolderTree(Splitter);
    ExplorerList = new TShellFileList(Splitter);
    Splitter->addWidget(ExplorerTree);
    Splitter->addWidget(ExplorerList);
    // The list takes any extra height, because only it has a stretch factor.
    Splitter->setSizes({250, 350});
    Splitter->setStretchFactor(1, 1);
    setWidget(Splitter);

    ExplorerList->SetItemFilter(
        [this](const QString& name, bool isFolder) { return ExplorerListEnumFolder(name, isFolder); });
    ExplorerList->SetHint([this](const QFileInfo& item) { return ExplorerListGetHint(item); });
    ExplorerList->SetRenameCheck(
        [this](const QFileInfo& item, const QString& newName) { return AcceptRename(item, newName); });
    connect(ExplorerTree, &TShellFolderTree::FolderSelected, this, [this](const QString& folder) {
        ExplorerList->SetFolder(folder);
        // With auto-expand on, the folder chosen in the tree also opens its branch.
        if (ApplicationOption.QueryExpAutoExpandTree)
            ExplorerTree->expand(ExplorerTree->currentIndex());
    });
    connect(ExplorerList, &TShellFileList::ItemDoubleClicked, this, &TQueryExplorerForm::ExplorerListTreeDblClick);

    VirtualShellNewMenu = new QMenu(QStringLiteral("新規作成"), this);
    // Rebuilt before each showing so the enabled state and the template entries match the folder
    // listed at that moment. It is also built once here so the submenu is not empty when first
    // added.
    connect(VirtualShellNewMenu, &QMenu::aboutToShow, this, &TQueryExplorerForm::RebuildNewMenu);
    RebuildNewMenu();
    ItemPopupMenu = new QMenu(this);
    ExplorerList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ExplorerList, &QWidget::customContextMenuRequested, this, &TQueryExplorerForm::ShowItemMenu);

    // The views start disabled until SetRoot; ApplyOptions then applies the current settings.
    ClearRoot();
    ApplyOptions();
}

TQueryExplorerForm::~TQueryExplorerForm()
{
    if (QueryExplorerForm == this)
        QueryExplorerForm = nullptr;
}

void TQueryExplorerForm::ApplyOptions()
{
    ApplyWindowFont();
    const bool autoTree = ApplicationOption.QueryExpAutoExpandTree;
    // Mouse tracking and hover in the tree follow the auto-expand setting.
    ExplorerTree->setMouseTracking(autoTree);
    ExplorerTree->setAttribute(Qt::WA_Hover, autoTree);
    ExplorerList->SetShowHints(ApplicationOption.QueryExpShowSQLHint);
    // The file-extension setting may have changed what is listed.
    ExplorerList->Refilter();
}

void TQueryExplorerForm::SetViewsEnabled(bool enabled)
{
    ExplorerTree->setEnabled(enabled);
    ExplorerList->setEnabled(enabled);
}

void TQueryExplorerForm::SetRoot(const QString& folder)
{
    // Both views are disabled and emptied while the root changes, and the tree's root is cleared
    // before the new one is set.
    SetViewsEnabled(false);
    ExplorerList->SetFolder(QString());
    ExplorerTree->SetRootFolder(QString());
    QString root;
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        root = folder;
    else if (!ApplicationOption.DefaultProjectPath.isEmpty() && QFileInfo(ApplicationOption.DefaultProjectPath).isDir())
        root = ApplicationOption.DefaultProjectPath;
    else
        root = DocumentsFolder();
    ExplorerTree->SetRootFolder(root);
    // The list shows whatever folder the tree reports as its root.
    ExplorerList->SetFolder(ExplorerTree->RootFolder());
    SetViewsEnabled(true);
}

void TQueryExplorerForm::ClearRoot()
{
    SetViewsEnabled(false);
    ExplorerList->SetFolder(QString());
    ExplorerTree->ParkAt(DocumentsFolder());
}

QString TQueryExplorerForm::SelectedFolder() const
{
    // A disabled view reports nothing, so between ClearRoot and SetRoot callers get empty results.
    return ExplorerTree->isEnabled() ? ExplorerTree->SelectedFolder() : QString();
}

QStringList TQueryExplorerForm::SelectedPaths() const
{
    return ExplorerList->isEnabled() ? ExplorerList->SelectedPaths() : QStringList();
}

bool TQueryExplorerForm::ExplorerListEnumFolder(const QString& name, bool isFolder) const
{
    return QueryExplorerItems::IsShown(name, isFolder, ApplicationOption.QueryExpFileExt);
}

void TQueryExplorerForm::ExplorerListTreeDblClick(const QString& path)
{
    const QFileInfo item(path);
    if (item.isDir()) {
        // A folder opens in the views; one the tree does not show (a hidden one) in the list.
        if (!ExplorerTree->SelectFolder(item.absoluteFilePath()))
            ExplorerList->SetFolder(item.absoluteFilePath());
        return;
    }
    const QStringList selected = ExplorerList->SelectedPaths();
    // A selected item takes precedence over the clicked path, so "開く" from the menu opens the
    // first selected item. Files open only when they pass OpensAsQuery and a main form exists.
    const QString target = selected.isEmpty() ? path : selected.first();
    if (!target.isEmpty() && MainFormIntf
        && QueryExplorerItems::OpensAsQuery(QFileInfo(target), ApplicationOption.QueryExpFileExt))
        MainFormIntf->OpenQueryFile(target);
}

QString TQueryExplorerForm::ExplorerListGetHint(const QFileInfo& item) const
{
    return QueryExplorerItems::QueryFileHint(item, ApplicationOption.QueryExpFileExt);
}

QString TQueryExplorerForm::VirtualShellNewMenuCreateNewFile() const
{
    const QString folder = ExplorerList->Folder();
    // Empty means nothing may be created: the list is disabled, no folder is listed, or that
    // folder no longer exists.
    return ExplorerList->isEnabled() && !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void TQueryExplorerForm::VirtualShellNewMenuAfterFileCreate(const QString& path)
{
    if (!QFileInfo::exists(path))
        return;
    // The list learns of the new item from its model's watcher; look for it until it is there.
    auto tries = std::make_shared<int>(0);
    auto* timer = new QTimer(this);
    timer->setInterval(kFindCreatedIntervalMs);
    const QPointer<TQueryExplorerForm> self(this);
    auto attempt = [self, timer, tries, path] {
        // Polling stops once the item is selected for editing, the form is gone, or the tries run
        // out. The timer is then deleted later instead of inside its own signal.
        if (!self || self->ExplorerList->SelectAndEdit(path) || ++*tries >= kFindCreatedTries) {
            timer->stop();
            timer->deleteLater();
        }
    };
    connect(timer, &QTimer::timeout, this, attempt);
    timer->start();
    // A first try right away covers an item the list already shows.
    attempt();
}

void TQueryExplorerForm::Create(const QString& path)
{
    // The creation helpers report failure with an empty path.
    if (path.isEmpty()) {
        ShowErrorMessage(QStringLiteral("新しい項目を作成できません。"));
        return;
    }
    VirtualShellNewMenuAfterFileCreate(path);
}

void TQueryExplorerForm::NewFolder()
{
    const QString folder = VirtualShellNewMenuCreateNewFile();
    if (!folder.isEmpty())
        Create(QueryExplorerNewItems::CreateFolder(folder));
}

void TQueryExplorerForm::NewTextDocument()
{
    const QString folder = VirtualShellNewMenuCreateNewFile();
    if (!folder.isEmpty())
        Create(QueryExplorerNewItems::CreateTextDocument(folder));
}

void TQueryExplorerForm::NewFromTemplate(const QString& templatePath)
{
    const QString folder = VirtualShellNewMenuCreateNewFile();
    if (!folder.isEmpty())
        Create(QueryExplorerNewItems::CreateFromTemplate(folder, templatePath));
}

void TQueryExplorerForm::RebuildNewMenu()
{
    VirtualShellNewMenu->clear();
    const bool canCreate = !VirtualShellNewMenuCreateNewFile().isEmpty();
    // Entries stay visible but disabled when there is no folder to create in.
    VirtualShellNewMenu->addAction(QStringLiteral("フォルダ"), this, &TQueryExplorerForm::NewFolder)->setEnabled(canCreate);
    VirtualShellNewMenu->addAction(QStringLiteral("テキスト ドキュメント"), this, &TQueryExplorerForm::NewTextDocument)
        ->setEnabled(canCreate);
    const QStringList templates = QueryExplorerNewItems::TemplateFiles();
    if (!templates.isEmpty())
        VirtualShellNewMenu->addSeparator();
    for (const QString& templatePath : templates)
        VirtualShellNewMenu->addAction(QFileInfo(templatePath).fileName(), this, [this, templatePath] {
            NewFromTemplate(templatePath);
        })->setEnabled(canCreate);
}

void TQueryExplorerForm::ShowItemMenu(const QPoint& position)
{
    ItemPopupMenu->clear();
    const QModelIndex index = ExplorerList->indexAt(position);
    // A click on empty space offers only the "New" submenu.
    if (index.isValid()) {
        const QString path = ExplorerList->PathAt(index);
        ItemPopupMenu->addAction(QStringLiteral("開く"), this, [this, path] { ExplorerListTreeDblClick(path); });
        ItemPopupMenu->addAction(QStringLiteral("名前の変更"), this, [this, index] { ExplorerList->edit(index); });
        ItemPopupMenu->addAction(QStringLiteral("削除"), this, &TQueryExplorerForm::DeleteSelected);
        ItemPopupMenu->addSeparator();
    }
    ItemPopupMenu->addMenu(VirtualShellNewMenu);
    // The position arrives in viewport coordinates, so it is mapped from the viewport.
    ItemPopupMenu->popup(ExplorerList->viewport()->mapToGlobal(position));
}

bool TQueryExplorerForm::AcceptRename(const QFileInfo& item, const QString& newName) const
{
    QString problem;
    // A name is rejected if it is blank, contains / or NUL, or is "." or "..". It is also rejected
    // if it already names an item in the same folder, where isSymLink catches a dangling link that
    // exists() reports as missing. Each rejection shows a warning and returns false.
    if (newName.trimmed().isEmpty())
        problem = QStringLiteral("名前を入力してください。");
    else if (newName.contains(u'/') || newName.contains(QChar(0)) || newName == QLatin1String(".")
             || newName == QLatin1String(".."))
        problem = QStringLiteral("名前 %1 は使えません。名前に / は使えません。").arg(newName);
    else if (QFileInfo::exists(item.dir().filePath(newName)) || QFileInfo(item.dir().filePath(newName)).isSymLink())
        problem = QStringLiteral("%1 はすでに存在します。別の名前を入力してください。").arg(newName);
    if (problem.isEmpty())
        return true;
    ShowWarningMessage(problem);
    return false;
}

void TQueryExplorerForm::DeleteSelected()
{
    const QStringList paths = SelectedPaths();
    if (paths.isEmpty())
        return;
    // A single item is named in the question; several are counted.
    const QString question = paths.size() == 1
                                 ? QStringLiteral("%1 をごみ箱に移動しますか？").arg(QFileInfo(paths.first()).fileName())
                                 : QStringLiteral("選択した %1 個の項目をごみ箱に移動しますか？").arg(paths.size());
    if (!ConfirmYesNo(question))
        return;
    // Each item is moved on its own, so one failure shows its message and the rest still go.
    for (const QString& path : paths)
        if (!QFile::moveToTrash(path))
            ShowErrorMessage(QStringLiteral("%1 をごみ箱に移動できません。").arg(path));
}
