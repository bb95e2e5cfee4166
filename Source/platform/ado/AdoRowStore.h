#pragma once
#include "platform/ado/AdoPointerDirectory.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// The rows of a rowset in compact per-column storage: per cell a one-byte kind and an eight-byte
// slot (the number, the packed date, or a reference to the bytes), text and binary values in
// large shared byte chunks (text as UTF-8); a date-time with its offset from UTC (an instant)
// keeps both in the chunks too, as a column of instants is rare. Storage grows in fixed blocks, never moving what is
// written, so one thread may append rows while others read the rows already published.

// ZonedDateTime: a DateTime shown at an offset from UTC (PostgreSQL's timestamptz).
enum class TAdoCellKind : uint8_t { Null, Int, Real, Bool, Text, Blob, Date, Time, DateTime, ZonedDateTime };

// A date and time of day packed into 64 bits (year, month, day, hour, minute, second,
// microsecond), ordered like the values it holds. Years are those of the proleptic Gregorian
// calendar, 0 being 1 BC, from -16384 to 245759.
struct TAdoPackedDateTime {
    static uint64_t Pack(int year, int month, int day, int hour, int minute, int second, int micro);
    static void Unpack(uint64_t packed, int& year, int& month, int& day, int& hour, int& minute,
                       int& second, int& micro);
};

class TAdoRowStore {
public:
    explicit TAdoRowStore(int columnCount);
    ~TAdoRowStore();
    TAdoRowStore(const TAdoRowStore&) = delete;
    TAdoRowStore& operator=(const TAdoRowStore&) = delete;

    int ColumnCount() const { return m_columns; }
    // Rows readers may see.
    int64_t RowCount() const { return m_published.load(std::memory_order_acquire); }

    // Writer side (one thread at a time): open a row, set every column, close it; Publish makes
    // the closed rows visible to readers.
    void BeginRow();
    void SetNull(int column);
    void SetInt(int column, int64_t value);
    void SetReal(int column, double value);
    void SetBool(int column, bool value);
    void SetDateTime(int column, uint64_t packed, TAdoCellKind kind);
    // A wall-clock date-time and the offset from UTC (seconds east) it was shown at.
    void SetZonedDateTime(int column, uint64_t packed, int32_t offsetSeconds);
    void SetBytes(int column, TAdoCellKind kind, const char* data, size_t size);
    // For text converted straight into the store: reserve room for up to maxSize bytes, write
    // them, then commit the size actually written.
    char* ReserveBytes(size_t maxSize);
    void CommitBytes(int column, TAdoCellKind kind, size_t size);
    void EndRow();
    // A cell whose value the driver could not give (a conversion it cannot do, a value cut to
    // fit): NULL in the rowset, and remembered, so that a copy of the rows can say what it lacks.
    void SetUnreadable(int column);
    // Writes a copy of a row of another store of as many columns as a row of this one (Begin to
    // End, unreadable cells included).
    void AppendRow(const TAdoRowStore& from, int64_t row);
    int64_t WrittenRows() const { return m_written; }
    void Publish()
    {
        m_publishedBytes.store(m_writtenBytes, std::memory_order_relaxed);
        m_published.store(m_written, std::memory_order_release);
    }
    // Text and binary bytes of the published rows (released rows included), for a reader
    // that sizes its steps by the rows it has seen.
    int64_t PublishedBytes() const { return m_publishedBytes.load(std::memory_order_relaxed); }

    // Reader side: row below RowCount().
    TAdoCellKind Kind(int64_t row, int column) const;
    int64_t Int(int64_t row, int column) const;
    double Real(int64_t row, int column) const;
    // Date, Time and DateTime cells.
    uint64_t Packed(int64_t row, int column) const;
    // A ZonedDateTime cell: its wall clock, and its offset in offsetSeconds.
    uint64_t ZonedPacked(int64_t row, int column, int32_t& offsetSeconds) const;
    // Text (UTF-8) or binary bytes, unowned: valid as long as the store.
    std::pair<const char*, size_t> Bytes(int64_t row, int column) const;
    // Whether the cell was set with SetUnreadable (it reads as NULL).
    bool IsUnreadable(int64_t row, int column) const;

    // Frees the rows before `row` (whole blocks, and the byte chunks only they used), for a
    // cursor that only moves forward: those rows must never be read again. Safe beside the writer.
    void ReleaseRowsBefore(int64_t row);
    // The first row that may still be read.
    int64_t FirstKeptRow() const;

    // Bytes the kept rows hold (spares left out), for measurements.
    size_t MemoryBytes() const;

private:
    static constexpr int kBlockRows = 1024;
    static constexpr size_t kChunkBytes = size_t(1) << 20;
    struct Block;
    Block* BlockOf(int64_t row) const;
    uint64_t SlotOf(int64_t row, int column) const;
    void SetCell(int column, TAdoCellKind kind, uint64_t slot);
    // Blocks and chunks of the standard size a forward-only reader released, for the writer to
    // fill again rather than free on the reader's thread and allocate anew on the writer's.
    // About a fetch-ahead step's worth of each.
    static constexpr size_t kMaxSpareBytes = size_t(4) << 20;
    size_t BlockBytes() const { return size_t(m_columns) * kBlockRows * (sizeof(uint8_t) + sizeof(uint64_t)); }
    template <typename T>
    std::unique_ptr<T> TakeSpare(std::vector<std::unique_ptr<T>>& spares);
    template <typename T>
    void KeepSpare(std::vector<std::unique_ptr<T>>& spares, std::unique_ptr<T> released, size_t bytes);

    int m_columns;
    mutable std::mutex m_mutex; // guards the owning lists and the counts beside them
    std::vector<std::unique_ptr<Block>> m_blocks;
    std::vector<std::unique_ptr<char[]>> m_chunks;
    // The same blocks and chunks for readers, looked up without the lock: an export reads
    // every cell of millions of rows.
    TAdoPointerDirectory<Block> m_blockDirectory;
    TAdoPointerDirectory<char> m_chunkDirectory;
    std::vector<size_t> m_chunkSizes;
    std::vector<std::unique_ptr<Block>> m_spareBlocks;
    std::vector<std::unique_ptr<char[]>> m_spareChunks;
    size_t m_memory = 0;
    std::atomic<int64_t> m_releasedBlocks{0}; // blocks before this one are freed
    size_t m_releasedChunks = 0;              // likewise for chunks
    // A reader on another thread tests the published count at every row while the writer
    // changes its own state at every value: on cache lines of their own, neither thread takes
    // the other's line away at each row.
    alignas(64) std::atomic<int64_t> m_published{0};
    std::atomic<int64_t> m_publishedBytes{0};
    // Writer state.
    alignas(64) int64_t m_written = 0;
    int64_t m_writtenBytes = 0;
    Block* m_writeBlock = nullptr;
    char* m_chunk = nullptr;
    size_t m_chunkUsed = 0;
    size_t m_chunkSize = 0;
    uint32_t m_chunkIndex = 0;
    size_t m_reserved = 0;
    // The cells set unreadable, as row * columns + column in the order written; rare, so kept
    // apart from the cells, under the lock, and looked up only where a NULL is read.
    std::vector<int64_t> m_unreadable;
    std::atomic<bool> m_anyUnreadable{false};
};
