#pragma once
#include <QAction>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

// A recently-used list of file paths, kept in the settings under "<RegKey>\OFH\<ident>" (each
// path followed by CR LF, newest first) and shown as menu items: one per file and one per
// distinct folder, either inside a sub-menu or as siblings after a given item. Paths added
// during this run stay pending and go on top of the stored list at every save.
class TOpenFileHistories : public QObject {
    Q_OBJECT
public:
    explicit TOpenFileHistories(QObject* owner = nullptr);
    ~TOpenFileHistories() override;

    QString RegKey() const { return regKey_; }
    void SetRegKey(const QString& key) { regKey_ = key; }
    // Sub-menu that receives one item per file; setting it clears UpFileItem.
    QMenu* SubFileItem() const { return subFileItem_; }
    void SetSubFileItem(QMenu* menu);
    // Sub-menu that receives one item per distinct folder; setting it clears UpFolderItem.
    QMenu* SubFolderItem() const { return subFolderItem_; }
    void SetSubFolderItem(QMenu* menu);
    // Item after which one sibling per file is inserted; setting it clears SubFileItem.
    QAction* UpFileItem() const { return upFileItem_; }
    void SetUpFileItem(QAction* item);
    // Item after which one sibling per distinct folder is inserted; setting it clears
    // SubFolderItem.
    QAction* UpFolderItem() const { return upFolderItem_; }
    void SetUpFolderItem(QAction* item);
    int MaxHistory() const { return maxHistory_; }
    void SetMaxHistory(int count) { maxHistory_ = count; }

    // Reads the list stored under ident and adds its menu items.
    void LoadHistories(const QString& ident);
    // Puts the path on top of this run's list; nothing is shown or written yet.
    void AddFile(const QString& path);
    // Moves this run's files on top of the stored list, keeps MaxHistory of them and writes it
    // under ident. Without a file added during this run the stored value is left untouched.
    void SaveHistories(const QString& ident);
    // Saves the list last loaded and builds its menu items again.
    void UpdateMenus();

    // "&0 " .. "&9 ", then "&A " .. "&Z "; empty from 36 on.
    static QString AccelPrefix(int n);

signals:
    // A file item was chosen: sender is the item, fileName the stored path.
    void OnOpenFile(QObject* sender, const QString& fileName);
    // A folder item was chosen: sender is the item, directory the folder of the stored path.
    void OnOpenDialog(QObject* sender, const QString& directory);

private:
    void AddFileItem(int index);
    void AddFolderItem(int index, QStringList& folders);
    QAction* NewItem(const QString& text, int index, bool folder);
    void FreeItems();
    void ItemClicked(QAction* item, bool folder);

    QString regKey_ = QStringLiteral("\\Software\\ZurEviDu\\");
    QPointer<QMenu> subFileItem_;
    QPointer<QMenu> subFolderItem_;
    QPointer<QAction> upFileItem_;
    QPointer<QAction> upFolderItem_;
    int maxHistory_ = 10;

    QStringList stored_;
    QStringList pending_;
    bool anyAdded_ = false;
    QList<QPointer<QAction>> createdItems_;
    QString lastIdent_;
};
