#include "platform/shellviews/FolderEntries.h"

#include "platform/shellviews/NameIconProvider.h"

#include <QDirIterator>
#include <algorithm>
#include <vector>

namespace FolderEntries {

TOrder::TOrder()
{
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

bool TOrder::operator()(const TFolderEntry& a, const TFolderEntry& b) const
{
    const bool aFolder = a.Info.isDir();
    if (aFolder != b.Info.isDir())
        return aFolder;
    return m_collator.compare(a.Info.fileName(), b.Info.fileName()) < 0;
}

TFolderEntries ListSorted(const QString& folder)
{
    TFolderEntries entries;
    const TNameIconProvider& provider = SharedNameIconProvider();
    QDirIterator items(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (items.hasNext()) {
        items.next();
        QFileInfo info = items.fileInfo();
        // The attributes the list shows are read here, on the listing thread, and kept. Asked
        // for one by one they cost one status call; QFileInfo::stat() would add access checks.
        info.isSymLink();
        info.size();
        info.lastModified();
        entries.append({info, provider.type(info)});
    }
    // Each name's collation key is built once: comparing the names themselves through the
    // collator in every step of the sort costs several times as much.
    QCollator collator = TOrder().Collator();
    struct TKeyed {
        bool Folder;
        QCollatorSortKey Key;
        qsizetype Index;
    };
    std::vector<TKeyed> keyed;
    keyed.reserve(size_t(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i)
        keyed.push_back({entries[i].Info.isDir(), collator.sortKey(entries[i].Info.fileName()), i});
    std::sort(keyed.begin(), keyed.end(), [](const TKeyed& a, const TKeyed& b) {
        if (a.Folder != b.Folder)
            return a.Folder;
        return a.Key.compare(b.Key) < 0;
    });
    TFolderEntries sorted;
    sorted.reserve(entries.size());
    for (const TKeyed& item : keyed)
        sorted.append(entries[item.Index]);
    return sorted;
}

} // namespace FolderEntries
