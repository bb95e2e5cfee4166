#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Records of a CSV file as typed values, a batch at a time, in the file's order.
struct TCsvTypedBatch {
    std::vector<qint64> Lines;                  // the line each record starts on
    std::vector<std::optional<QString>> Errors; // why a record could not be typed, if it could not
    std::vector<qsizetype> Ends;                // where each record's fields end in Fields and Values
    std::vector<int> Fields;                    // the table fields each record gives
    QVariantList Values;                        // their values

    qsizetype Count() const { return qsizetype(Lines.size()); }
    qsizetype Start(qsizetype record) const { return record == 0 ? 0 : Ends[size_t(record - 1)]; }
    void Clear();
};

// Reads a CSV file and types its records on a thread of its own while the caller writes the
// records before them, so that reading and the driver's work no longer take turns. Only the
// file is touched there; the connection, the progress and every message stay with the caller.
// The values also end on that thread (the caller hands them back once written): memory freed
// by another thread than the one that took it is slow to get again. A few batches wait at
// most, so memory does not grow with the file.
class TCsvRecordFeed {
public:
    // Appends what one record gives to fields and values; raises EVgError for a value that does
    // not fit its field (the record is then handed on with the error instead).
    using TTypeRecord = std::function<void(const QStringList& record, std::vector<int>& fields, QVariantList& values)>;

    static constexpr qsizetype kRecordsPerBatch = 1000;

    // Starts reading at once; skipHeader passes over the first record.
    TCsvRecordFeed(const QString& fileName, bool skipHeader, TTypeRecord typeRecord);
    // Stops the reading and waits for it.
    ~TCsvRecordFeed();
    TCsvRecordFeed(const TCsvRecordFeed&) = delete;
    TCsvRecordFeed& operator=(const TCsvRecordFeed&) = delete;

    // The next batch (the caller's previous one is taken back); false after the last. Raises
    // what stopped the reading (EVgError naming the line) once the batches before it are handed on.
    bool Next(TCsvTypedBatch& batch);
    // Takes written values back to end them on the reading thread; values is left empty, with
    // room kept from an earlier list when there is one.
    void GiveBack(QVariantList& values);

private:
    void Read();
    bool Hand(TCsvTypedBatch& batch);
    TCsvTypedBatch Spare();

    static constexpr size_t kWaitingBatches = 3;

    QString m_fileName;
    bool m_skipHeader;
    TTypeRecord m_typeRecord;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<TCsvTypedBatch> m_ready;
    std::vector<TCsvTypedBatch> m_spare;
    std::vector<QVariantList> m_givenBack; // values to end
    std::vector<QVariantList> m_emptyLists; // ended, their room kept
    std::exception_ptr m_error;
    bool m_ended = false;   // the reading ended (at the end, on an error, or stopped)
    bool m_stopped = false; // the caller wants no more
    std::thread m_thread;
};
