/*
 * Keeps a recently-used file list. LoadHistories reads the stored paths and builds one action per
 * file and one per distinct folder, either in a sub-menu or after an anchor action. AddFile queues
 * paths for this run, and SaveHistories puts that queue on top of the stored list and writes the
 * list back. Every action built is tracked in createdItems_ and deleted by FreeItems, which
 * UpdateMenus calls before it saves and loads again. A chosen action looks up its path by stored
 * index and emits OnOpenFile or OnOpenDialog.
 */
#include "core/OpenFileHistories.h"

#include "core/RegistryKeyPath.h"
#include "platform/storage/AppStorage.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>

namespace {

const QString kSection = QStringLiteral("OFH");

// A menu caption shows "&" only when it is doubled; a single one would become a mnemonic.
QString CaptionText(const QString& path)
{
    QString text = path;
    return text.replace(u'&', QStringLiteral("&&"));
}

// The text before the last '/' ("/home/u/q.sql" gives "/home/u"). A path without '/' gives an
// empty folder, and "/q.sql" gives "/".
QString FolderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return QString();
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// Paths on Linux differ by letter case, so equal means equal.
void MoveToTop(QStringList& list, const QString& path)
{
    // removeAll drops every copy of the path, so it ends up exactly once, at the front.
    list.removeAll(path);
    list.prepend(path);
}

// The parent menu of an item, where its siblings go.
QMenu* MenuOf(QAction* item)
{
    // The first menu the action was added to. An action in no menu gives nullptr, and then nothing
    // is inserted.
    for (QObject* object : item->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(object))
            return menu;
    }
    return nullptr;
}

void InsertIntoMenu(QMenu* menu, int position, QAction* item)
{
    const QList<QAction*> actions = menu->actions();
    // A position past the end appends the item.
    if (position < actions.size())
        menu->insertAction(actions[position], item);
    else
        menu->addAction(item);
}

void InsertAfterSiblings(QAction* anchor, int offset, QAction* item)
{
    anchor->setVisible(true);
    // The anchor's index is looked up again for each insertion, so items placed earlier in the
    // same menu are accounted for.
    if (QMenu* menu = MenuOf(anchor))
        InsertIntoMenu(menu, int(menu->actions().indexOf(anchor)) + offset, item);
}

void AddToSubMenu(QMenu* menu, QAction* item)
{
    menu->addAction(item);
    // The sub-menu's own action is enabled as soon as it holds an item.
    menu->menuAction()->setEnabled(true);
}

} // namespace

TOpenFileHistories::TOpenFileHistories(QObject* owner) : QObject(owner) {}

TOpenFileHistories::~TOpenFileHistories() { FreeItems(); }

void TOpenFileHistories::SetSubFileItem(QMenu* menu)
{
    // Only a non-null menu clears the anchor item; setting nullptr leaves the other target as it
    // was.
    subFileItem_ = menu;
    if (menu)
        upFileItem_ = nullptr;
}

void TOpenFileHistories::SetSubFolderItem(QMenu* menu)
{
    subFolderItem_ = menu;
    if (menu)
        upFolderItem_ = nullptr;
}

void TOpenFileHistories::SetUpFileItem(QAction* item)
{
    upFileItem_ = item;
    if (item)
        subFileItem_ = nullptr;
}

void TOpenFileHistories::SetUpFolderItem(QAction* item)
{
    upFolderItem_ = item;
    if (item)
        subFolderItem_ = nullptr;
}

// For example, 3 gives "&3 ", 10 gives "&A " and 35 gives "&Z "; a negative number or 36 and up
// gives an empty prefix.
QString TOpenFileHistories::AccelPrefix(int n)
{
    if (n >= 0 && n <= 9)
        return "&" + QString::number(n) + " ";
    if (n >= 10 && n <= 35)
        return "&" + QString(QChar(u'A' + (n - 10))) + " ";
    return QString();
}

// Items already built are not removed here: UpdateMenus calls FreeItems first, so a second load on
// its own adds a second set.
void TOpenFileHistories::LoadHistories(const QString& ident)
{
    lastIdent_ = ident;
    const QString text = TAppStorage().ReadString(
        StoragePathOfRegistryValue(regKey_, kSection + "/" + ident));
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    // Splitting on any line-break style and skipping empty parts means the trailing CR LF yields
    // no empty entry.
    stored_ = text.split(lineBreak, Qt::SkipEmptyParts);

    QStringList folders;
    for (int i = 0; i < stored_.size(); ++i) {
        AddFileItem(i);
        AddFolderItem(i, folders);
    }
}

void TOpenFileHistories::AddFile(const QString& path)
{
    // anyAdded_ stays true for the rest of the run, so every later save writes.
    anyAdded_ = true;
    MoveToTop(pending_, path);
}

void TOpenFileHistories::SaveHistories(const QString& ident)
{
    if (!anyAdded_)
        return;
    // Walking pending_ backwards keeps its order on top: with pending [c, b] and stored [a, b],
    // moving b gives [b, a] and moving c gives [c, b, a]. pending_ is not cleared, so each save
    // lifts the same paths again.
    for (auto it = pending_.crbegin(); it != pending_.crend(); ++it)
        MoveToTop(stored_, *it);
    // A negative MaxHistory counts as 0 and empties the list.
    while (stored_.size() > qMax(maxHistory_, 0))
        stored_.removeLast();

    QString text;
    for (const QString& path : std::as_const(stored_))
        text += path + "\r\n";
    TAppStorage().WriteString(StoragePathOfRegistryValue(regKey_, kSection + "/" + ident), text);
}

void TOpenFileHistories::UpdateMenus()
{
    FreeItems();
    // The save writes only if a file was added; the load then reads the stored list back and
    // rebuilds every item from it.
    SaveHistories(lastIdent_);
    LoadHistories(lastIdent_);
}

void TOpenFileHistories::AddFileItem(int index)
{
    if (!subFileItem_ && !upFileItem_)
        return;
    // The accelerator follows the stored index, so file items are numbered 0, 1, 2 and so on in
    // list order.
    QAction* item = NewItem(AccelPrefix(index) + CaptionText(stored_[index]), index, false);
    if (subFileItem_)
        AddToSubMenu(subFileItem_, item);
    else
        InsertAfterSiblings(upFileItem_, index + 1, item);
}

void TOpenFileHistories::AddFolderItem(int index, QStringList& folders)
{
    if (!subFolderItem_ && !upFolderItem_)
        return;
    const QString folder = FolderOf(stored_[index]);
    // Only the first path of each folder makes an item. The number counts distinct folders, so
    // folder accelerators have no gaps, while the item's data keeps that path's stored index.
    if (folders.contains(folder))
        return;
    const int number = int(folders.size());
    QAction* item = NewItem(AccelPrefix(number) + CaptionText(folder), index, true);
    if (subFolderItem_)
        AddToSubMenu(subFolderItem_, item);
    else
        InsertAfterSiblings(upFolderItem_, number + 1, item);
    folders << folder;
}

QAction* TOpenFileHistories::NewItem(const QString& text, int index, bool folder)
{
    // Each action is a child of this object, and createdItems_ holds it through a QPointer, so one
    // deleted elsewhere appears as null and is skipped by delete.
    auto* item = new QAction(text, this);
    item->setData(index);
    connect(item, &QAction::triggered, this, [this, item, folder] { ItemClicked(item, folder); });
    createdItems_ << item;
    return item;
}

void TOpenFileHistories::FreeItems()
{
    for (const QPointer<QAction>& item : std::as_const(createdItems_))
        delete item.data();
    createdItems_.clear();
}

void TOpenFileHistories::ItemClicked(QAction* item, bool folder)
{
    const int index = item->data().toInt();
    // An index outside the current list does nothing.
    if (index < 0 || index >= stored_.size())
        return;
    const QString path = stored_[index];
    if (folder)
        emit OnOpenDialog(item, FolderOf(path));
    else
        emit OnOpenFile(item, path);
}
