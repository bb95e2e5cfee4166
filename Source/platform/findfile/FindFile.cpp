/*
 * Walks folders for files whose names match wildcard masks and whose attributes, size and times
 * pass the criteria, reporting each folder entered and each match through callbacks. Execute
 * copies the criteria and callbacks into a TFindFileJob and runs it either inline or on a
 * std::thread. While the walk runs, the job's atomic Stop flag is the only state the owner and the
 * thread share. A threaded walk's end comes back to the owner as a queued call, which finishes
 * only if the job's number is still current. Abort sets Stop, joins the thread and finishes at
 * once.
 */
#include "platform/findfile/FindFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <utility>

// Example: " *.sql; ;*.txt;*.sql" gives "*.sql" and "*.txt". Repeats are compared
// case-sensitively, so "*.SQL" stays beside "*.sql".
QStringList SplitFindList(const QString& list)
{
    QStringList items;
    for (const QString& part : list.split(QLatin1Char(';'))) {
        const QString item = part.trimmed();
        if (!item.isEmpty() && !items.contains(item))
            items.append(item);
    }
    return items;
}

// Exactly one of directory, archive or system is set, and read-only and hidden are added to it. A
// file named ".env" that the user may not write gives 0x01|0x02|0x04 = 0x07.
unsigned FindFileAttributes(const QFileInfo& info)
{
    unsigned attributes = 0;
    if (info.isDir())
        attributes |= ffaDirectory;
    else if (info.isFile())
        attributes |= ffaArchive;
    else
        attributes |= ffaSystem;
    if (!info.isWritable())
        attributes |= ffaReadOnly;
    if (info.fileName().startsWith(QLatin1Char('.')))
        attributes |= ffaHidden;
    return attributes;
}

// With the default chosen set 0x0F, a hidden regular file (0x05) passes the loose test because
// 0x05 & ~0x0F == 0. It fails the exact test because 0x05 != 0x0F.
bool FindFileAttributesPass(unsigned attributes, unsigned chosen, bool exact)
{
    return exact ? attributes == chosen : (attributes & ~chosen) == 0;
}

// One walk: its own copy of the criteria and the per-entry events, shared with the thread that
// runs it, so that changing them during a walk does not reach the walk.
class TFindFileJob {
public:
    TFindFileJob(const TFindFile& owner, quint64 number)
        : Number(number), m_criteria(owner.Criteria), m_onFolderChange(owner.OnFolderChange),
          m_onFileMatch(owner.OnFileMatch), m_onWalkEnd(owner.OnWalkEnd)
    {
    }

    const quint64 Number;
    std::atomic<bool> Stop{false};

    // OnWalkEnd is called even when the walk was stopped. With no masks no file passes, but the
    // folders are still walked and reported.
    void Run()
    {
        for (const QString& mask : SplitFindList(m_criteria.Filename))
            m_masks.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(mask),
                                              QRegularExpression::CaseInsensitiveOption));
        QStringList folders;
        for (const QString& location : SplitFindList(m_criteria.Location)) {
            // cleanPath makes "/a/b/" and "/a/./b" the same folder, so it is walked once.
            const QString folder = QDir::cleanPath(location);
            if (!folders.contains(folder))
                folders.append(folder);
        }
        for (const QString& folder : folders) {
            if (Stop)
                break;
            // A location that is missing or is not a folder is skipped without any report.
            if (QFileInfo(folder).isDir())
                Walk(folder);
        }
        if (m_onWalkEnd)
            m_onWalkEnd();
    }

private:
    void Walk(const QString& folder)
    {
        // A folder reached twice (a bind mount, a loop of any kind) is walked once.
        struct stat status {};
        // stat follows links, so a folder reached through another path is caught by its device and
        // inode. A folder that stat cannot read is not marked and is walked anyway.
        if (::stat(QFile::encodeName(folder).constData(), &status) == 0 &&
            !m_seen.insert({status.st_dev, status.st_ino}).second)
            return;
        if (Stop)
            return;
        if (m_onFolderChange)
            m_onFolderChange(folder);

        // Hidden and system entries are listed so that the attribute test, not the listing,
        // decides on them. Sorting by name fixes the order of the reports.
        const QFileInfoList entries = QDir(folder).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        QStringList subfolders;
        for (const QFileInfo& info : entries) {
            if (Stop)
                return;
            if (info.isDir()) {
                // Links to folders are not followed: a link back up would never end.
                if (!info.isSymLink())
                    subfolders.append(info.filePath());
                continue;
            }
            if (!Passes(info))
                continue;
            TFindFileEntry entry;
            entry.Folder = folder;
            entry.Name = info.fileName();
            entry.Size = info.size();
            entry.LastWrite = info.lastModified();
            entry.Regular = info.isFile();
            if (m_onFileMatch)
                m_onFileMatch(entry);
        }
        // Subfolders are walked only after every file of this folder, so a folder's matches come
        // before those of its subfolders.
        if (!m_criteria.Subfolders)
            return;
        for (const QString& subfolder : subfolders) {
            if (Stop)
                return;
            Walk(subfolder);
        }
    }

    // The masks are anchored and case-insensitive, so "*.sql" matches "A.SQL" but not "a.sql.bak".
    // Example: MinSize 100 and MaxSize 0 reject a 50-byte file and pass a 10 MB one.
    bool Passes(const QFileInfo& info) const
    {
        const QString name = info.fileName();
        bool named = false;
        for (const QRegularExpression& mask : m_masks)
            if (mask.match(name).hasMatch()) {
                named = true;
                break;
            }
        if (!named)
            return false;
        if (!FindFileAttributesPass(FindFileAttributes(info), m_criteria.Attributes, m_criteria.ExactAttr))
            return false;
        const qint64 size = info.size();
        if ((m_criteria.MinSize > 0 && size < m_criteria.MinSize) || (m_criteria.MaxSize > 0 && size > m_criteria.MaxSize))
            return false;
        const auto within = [](const QDateTime& time, const QDateTime& after, const QDateTime& before) {
            return (!after.isValid() || time >= after) && (!before.isValid() || time <= before);
        };
        // Birth time is read only when a creation bound is set. Where the file system keeps no
        // birth time, the last status change stands in for it.
        if (m_criteria.CreatedAfter.isValid() || m_criteria.CreatedBefore.isValid()) {
            QDateTime created = info.birthTime();
            if (!created.isValid())
                created = info.metadataChangeTime();
            if (!within(created, m_criteria.CreatedAfter, m_criteria.CreatedBefore))
                return false;
        }
        // This test costs nothing extra: the lambda passes any time when both bounds are invalid.
        if (!within(info.lastModified(), m_criteria.ModifiedAfter, m_criteria.ModifiedBefore))
            return false;
        if ((m_criteria.AccessedAfter.isValid() || m_criteria.AccessedBefore.isValid()) &&
            !within(info.lastRead(), m_criteria.AccessedAfter, m_criteria.AccessedBefore))
            return false;
        return true;
    }

    const TFindFileCriteria m_criteria;
    const std::function<void(const QString&)> m_onFolderChange;
    const std::function<void(const TFindFileEntry&)> m_onFileMatch;
    const std::function<void()> m_onWalkEnd;
    QList<QRegularExpression> m_masks;
    std::set<std::pair<dev_t, ino_t>> m_seen;
};

TFindFile::TFindFile(QObject* parent) : QObject(parent) {}

namespace {

// Shared by every TFindFile in the process. It is changed only inside the walking threads.
std::atomic<int> runningWalks{0};

} // namespace

// Stop is set before the join, so the thread ends at its next entry and never outlives the object
// it posts to.
TFindFile::~TFindFile()
{
    if (m_job)
        m_job->Stop = true;
    JoinThread();
}

void TFindFile::JoinThread()
{
    if (m_thread.joinable())
        m_thread.join();
}

int TFindFile::RunningWalks() { return runningWalks; }

// A second call while a walk exists is ignored. Without a thread, the walk and OnSearchFinish both
// happen before Execute returns.
void TFindFile::Execute()
{
    if (m_job)
        return;
    m_aborted = false;
    if (OnSearchBegin)
        OnSearchBegin();
    // Numbers start at 1 and rise with each walk of this object.
    auto job = std::make_shared<TFindFileJob>(*this, ++m_walks);
    m_job = job;
    if (!Threaded) {
        job->Run();
        Finish();
        return;
    }
    m_threaded = true;
    // The end reaches this object as a queued call, posted while it is alive (its destructor
    // joins the walk first). A stopped walk's end may arrive after the next walk has started:
    // the number keeps it from finishing that one.
    m_thread = std::thread([job, owner = this] {
        ++runningWalks;
        job->Run();
        const quint64 number = job->Number;
        // The owner is the context object, so the call runs on the owner's thread.
        QMetaObject::invokeMethod(owner, [owner, number] {
            if (owner->m_job && owner->m_job->Number == number)
                owner->Finish();
        }, Qt::QueuedConnection);
        --runningWalks;
    });
}

// A walk already stopping is not aborted twice. OnSearchAbort therefore fires at most once per
// walk.
void TFindFile::Abort()
{
    if (!m_job || m_job->Stop)
        return;
    m_aborted = true;
    m_job->Stop = true;
    if (OnSearchAbort)
        OnSearchAbort();
    // Without a thread the walk sees the mark at its next entry and Execute finishes.
    if (!m_threaded)
        return;
    // The walk sees the mark at its next entry; its events return promptly once stopped.
    JoinThread();
    // The end this walk has already posted then finds no job, or a newer number, and does nothing.
    Finish();
}

// Safe to reach twice: the second call finds no job. The join comes before the reset, so no
// walking thread still holds the job's callbacks when OnSearchFinish runs.
void TFindFile::Finish()
{
    if (!m_job)
        return;
    JoinThread();
    m_job.reset();
    m_threaded = false;
    if (OnSearchFinish)
        OnSearchFinish();
}
