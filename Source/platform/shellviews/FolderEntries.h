#pragma once
#include <QFileInfo>
#include <QCollator>
#include <QList>
#include <QString>

// One item of a listed folder, its file data read once while the folder is listed.
struct TFolderEntry {
    QFileInfo Info;
    QString Type; // the type text, from the name alone
};
using TFolderEntries = QList<TFolderEntry>;

namespace FolderEntries {

// Every item of the folder, hidden and system ones included, in display order. Touches only
// the disk and its arguments, so it runs on any thread.
TFolderEntries ListSorted(const QString& folder);

// Display order: folders first, then names as people count them ("file9" before "file10"),
// letter case aside.
class TOrder {
public:
    TOrder();
    bool operator()(const TFolderEntry& a, const TFolderEntry& b) const;
    const QCollator& Collator() const { return m_collator; }

private:
    QCollator m_collator;
};

} // namespace FolderEntries
