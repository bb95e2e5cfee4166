/*
 * Gathers the results of a running search behind one mutex so the walking thread can write while
 * the window reads. Every writer checks the closed flag under that same lock, and TakeRows swaps
 * the list out whole, so each row is handed over once, in the order it was added.
 */
#include "editor/TextSearchRows.h"

#include <utility>

void TTextSearchRows::EnterFolder(const QString& folder)
{
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return;
    m_folder = folder;
    ++m_folders;
}

void TTextSearchRows::Add(TTextSearchRow row)
{
    std::lock_guard lock(m_mutex);
    if (!m_closed)
        m_rows.append(std::move(row));
}

void TTextSearchRows::CountUnreadable()
{
    std::lock_guard lock(m_mutex);
    if (!m_closed)
        ++m_unreadable;
}

void TTextSearchRows::Close()
{
    std::lock_guard lock(m_mutex);
    // Closing leaves the folder and both counts as they stand; only rows not yet taken are
    // dropped.
    m_closed = true;
    m_rows.clear();
}

QList<TTextSearchRow> TTextSearchRows::TakeRows()
{
    std::lock_guard lock(m_mutex);
    // Leaves an empty list behind, so the next take returns only rows added after this one.
    return std::exchange(m_rows, {});
}

QString TTextSearchRows::CurrentFolder() const
{
    std::lock_guard lock(m_mutex);
    return m_folder;
}

int TTextSearchRows::FolderCount() const
{
    std::lock_guard lock(m_mutex);
    return m_folders;
}

int TTextSearchRows::UnreadableCount() const
{
    std::lock_guard lock(m_mutex);
    return m_unreadable;
}

QString TextSearchSizeText(qint64 size)
{
    // Rounds up to whole kilobytes: 2048 bytes gives 3071 / 1024 = 2KB, and 2049 bytes gives 3072
    // / 1024 = 3KB.
    return QString::number((size + 1023) / 1024) + QStringLiteral("KB");
}
