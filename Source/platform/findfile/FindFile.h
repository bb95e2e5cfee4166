#pragma once
// The file walker of the text search: folders and name masks given as ";"-separated lists, and
// the tests of attributes, size and times on every file found. It runs on a thread of its own or
// inside Execute on the caller's thread.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <thread>

// What a file is, in the attribute words of the search window. On Linux: read-only = the user
// may not write it, hidden = its name starts with ".", system = neither a regular file nor a
// folder (FIFOs, sockets, devices), directory = a folder, archive = every regular file.
enum TFindFileAttribute : unsigned {
    ffaArchive = 0x01,
    ffaReadOnly = 0x02,
    ffaHidden = 0x04,
    ffaSystem = 0x08,
    ffaDirectory = 0x10,
};

struct TFindFileCriteria {
    QString Filename;              // name masks ("*.sql;*.txt")
    QString Location;              // folders
    bool Subfolders = true;
    unsigned Attributes = ffaArchive | ffaReadOnly | ffaHidden | ffaSystem;
    // Without it a file passes when it has no attribute outside Attributes; with it its
    // attributes must equal Attributes.
    bool ExactAttr = false;
    qint64 MinSize = 0;            // bytes; 0 leaves the bound open
    qint64 MaxSize = 0;
    // Invalid date-times leave the bound open. Created is the birth time where the file system
    // keeps one, else the time of the last status change.
    QDateTime CreatedAfter, CreatedBefore;
    QDateTime ModifiedAfter, ModifiedBefore;
    QDateTime AccessedAfter, AccessedBefore;
};

// A file that passed every test. Folders are never reported.
struct TFindFileEntry {
    QString Folder;  // without a trailing "/"
    QString Name;
    qint64 Size = 0;
    QDateTime LastWrite;
    bool Regular = false;  // a regular file (through a link too): only such a file may be read
    QString Path() const { return Folder + QLatin1Char('/') + Name; }
};

// Splits a ";"-separated list, trims its items and drops empty and repeated ones.
QStringList SplitFindList(const QString& list);
// The attributes of a file (see TFindFileAttribute), from its entry in the walk.
unsigned FindFileAttributes(const class QFileInfo& info);
// Whether a file with these attributes passes the chosen set.
bool FindFileAttributesPass(unsigned attributes, unsigned chosen, bool exact);

class TFindFileJob;

class TFindFile : public QObject {
    Q_OBJECT
public:
    explicit TFindFile(QObject* parent = nullptr);
    // A walk still running is stopped and joined.
    ~TFindFile() override;

    TFindFileCriteria Criteria;
    // Walk on a thread of its own; Execute then returns at once.
    bool Threaded = true;

    // UI thread, before the walk starts.
    std::function<void()> OnSearchBegin;
    // On the walking thread (the caller's when not threaded), one call at a time. They are
    // copied when the walk starts. Once the walk is stopped they must return promptly: the stop
    // waits for the walk.
    std::function<void(const QString& folder)> OnFolderChange;
    std::function<void(const TFindFileEntry& entry)> OnFileMatch;
    // On the walking thread when the walk has ended (aborted too), before OnSearchFinish.
    std::function<void()> OnWalkEnd;
    // UI thread: the abort was asked for; and the walk's end (after an abort too).
    std::function<void()> OnSearchAbort;
    std::function<void()> OnSearchFinish;

    void Execute();
    // Stops the walk: OnSearchAbort, then waits for the walking thread to end, then
    // OnSearchFinish. No event of the walk comes after it.
    void Abort();
    bool Busy() const { return static_cast<bool>(m_job); }
    // The last walk was aborted (read in OnSearchFinish).
    bool Aborted() const { return m_aborted; }
    // The walking threads of every walker in the process that have started and not ended.
    static int RunningWalks();

private:
    void Finish();
    void JoinThread();

    std::shared_ptr<TFindFileJob> m_job;
    std::thread m_thread;
    // Tells a late end of a stopped walk from the end of the walk running now.
    quint64 m_walks = 0;
    bool m_aborted = false;
    bool m_threaded = false;  // the running walk has a thread of its own
};
