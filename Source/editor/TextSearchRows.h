#pragma once
// What a running text search has found so far, handed from the walking thread to the window:
// rows in walk order, the folder being searched, the counts. The window takes them in batches
// on its own thread. Once closed (the search was stopped) nothing more is taken in, so no row
// appears after a stop.
#include <QList>
#include <QString>

#include <mutex>

struct TTextSearchRow {
    QString Name;
    QString Folder;
    QString SizeText;  // ceil(size / 1024) + "KB"
    QString DateText;  // last write time, regional text
};

class TTextSearchRows {
public:
    void EnterFolder(const QString& folder);
    void Add(TTextSearchRow row);
    void CountUnreadable();
    // Drops what was not taken yet and refuses everything that comes later.
    void Close();

    // The rows since the last take, in the order they were found.
    QList<TTextSearchRow> TakeRows();
    QString CurrentFolder() const;
    int FolderCount() const;
    int UnreadableCount() const;

private:
    mutable std::mutex m_mutex;
    QList<TTextSearchRow> m_rows;
    QString m_folder;
    int m_folders = 0;
    int m_unreadable = 0;
    bool m_closed = false;
};

// The size cell of a row: 0 bytes 0KB, 1 to 1024 bytes 1KB, 1025 bytes 2KB.
QString TextSearchSizeText(qint64 size);
