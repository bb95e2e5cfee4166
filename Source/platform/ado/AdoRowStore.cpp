/*
 * Keeps a rowset's cells column by column in fixed blocks of kBlockRows rows, each cell a kind
 * byte and a 64-bit slot. Variable-length values go into byte chunks as a 32-bit length followed
 * by the bytes, and the slot then holds the chunk index in its high half and the offset in its low
 * half. The writer runs BeginRow, one setter per column and EndRow, while readers reach blocks and
 * chunks through the pointer directories without taking m_mutex. ReleaseRowsBefore frees blocks
 * behind a forward-only reader and hands standard-size memory back as spares for BeginRow and
 * ReserveBytes to reuse.
 */
#include "platform/ado/AdoRowStore.h"

#include <QtGlobal>
#include <algorithm>
#include <cstring>

// A block holds kBlockRows rows of every column: the kinds of a column side by side, then the
// slots of a column side by side, so that a column is read from two dense arrays.
struct TAdoRowStore::Block {
    // Both arrays are left uninitialised, so a cell must be set before it is read.
    explicit Block(int columns)
        : Kinds(new uint8_t[size_t(columns) * kBlockRows]), Slots(new uint64_t[size_t(columns) * kBlockRows])
    {
    }
    std::unique_ptr<uint8_t[]> Kinds;
    std::unique_ptr<uint64_t[]> Slots;
    // The chunk being filled when the block's first row was written: the block's rows refer to
    // no chunk before it.
    size_t FirstChunk = 0;
};

namespace {

// Eighteen bits hold the year, biased so that the years before the common era order first.
constexpr int kYearBias = 1 << 14;

} // namespace

uint64_t TAdoPackedDateTime::Pack(int year, int month, int day, int hour, int minute, int second, int micro)
{
    // The year goes into the top 18 bits and the smaller fields follow, so comparing packed values
    // orders them by time. For example, 2024 is stored as 18408. Each field is masked, so an
    // out-of-range value wraps inside its own bits instead of spilling into its neighbour.
    uint64_t v = uint64_t(year + kYearBias);
    v = (v << 4) | uint64_t(month & 0xF);
    v = (v << 5) | uint64_t(day & 0x1F);
    v = (v << 5) | uint64_t(hour & 0x1F);
    v = (v << 6) | uint64_t(minute & 0x3F);
    v = (v << 6) | uint64_t(second & 0x3F);
    v = (v << 20) | uint64_t(micro & 0xFFFFF);
    return v;
}

void TAdoPackedDateTime::Unpack(uint64_t v, int& year, int& month, int& day, int& hour, int& minute,
                                int& second, int& micro)
{
    // Fields come out least significant first, the reverse of the order Pack shifted them in.
    micro = int(v & 0xFFFFF);
    v >>= 20;
    second = int(v & 0x3F);
    v >>= 6;
    minute = int(v & 0x3F);
    v >>= 6;
    hour = int(v & 0x1F);
    v >>= 5;
    day = int(v & 0x1F);
    v >>= 5;
    month = int(v & 0xF);
    v >>= 4;
    year = int(v) - kYearBias;
}

// A count below 1 becomes 1, so BlockBytes and the cell index never work with zero columns.
TAdoRowStore::TAdoRowStore(int columnCount) : m_columns(columnCount < 1 ? 1 : columnCount) {}

TAdoRowStore::~TAdoRowStore() = default;

void TAdoRowStore::BeginRow()
{
    const int64_t blockIndex = m_written / kBlockRows;
    // The second test means a repeated BeginRow for the same unfinished row adds no second block.
    if (m_written % kBlockRows == 0 && blockIndex >= int64_t(m_blocks.size())) {
        std::unique_ptr<Block> block = TakeSpare(m_spareBlocks);
        if (!block)
            block = std::make_unique<Block>(m_columns);
        // With no chunk open this is the index the next chunk will receive. For example, it is 0
        // before any bytes are written.
        block->FirstChunk = m_chunk ? m_chunkIndex : m_chunks.size();
        std::lock_guard lock(m_mutex);
        m_blockDirectory.Append(block.get());
        m_blocks.push_back(std::move(block));
        m_memory += BlockBytes();
    }
    // The write block changes only at a boundary: rows 0 to 1023 use block 0, and row 1024
    // switches to block 1.
    if (m_written % kBlockRows == 0) {
        std::lock_guard lock(m_mutex);
        m_writeBlock = m_blocks[size_t(blockIndex)].get();
    }
}

void TAdoRowStore::SetCell(int column, TAdoCellKind kind, uint64_t slot)
{
    // Column-major inside the block: column 2 of row 1030 lands at 2 * 1024 + 6 = 2054.
    const size_t index = size_t(column) * kBlockRows + size_t(m_written % kBlockRows);
    m_writeBlock->Kinds[index] = uint8_t(kind);
    m_writeBlock->Slots[index] = slot;
}

void TAdoRowStore::SetNull(int column)
{
    SetCell(column, TAdoCellKind::Null, 0);
}

void TAdoRowStore::SetInt(int column, int64_t value)
{
    SetCell(column, TAdoCellKind::Int, uint64_t(value));
}

void TAdoRowStore::SetReal(int column, double value)
{
    uint64_t bits;
    // The double's exact bit pattern goes into the slot, and Real copies it back unchanged.
    std::memcpy(&bits, &value, sizeof bits);
    SetCell(column, TAdoCellKind::Real, bits);
}

void TAdoRowStore::SetBool(int column, bool value)
{
    SetCell(column, TAdoCellKind::Bool, value ? 1 : 0);
}

void TAdoRowStore::SetDateTime(int column, uint64_t packed, TAdoCellKind kind)
{
    SetCell(column, kind, packed);
}

void TAdoRowStore::SetZonedDateTime(int column, uint64_t packed, int32_t offsetSeconds)
{
    // Twelve bytes in a chunk: the packed wall clock, then the offset. ZonedPacked reads them back
    // in this layout.
    char bytes[sizeof packed + sizeof offsetSeconds];
    std::memcpy(bytes, &packed, sizeof packed);
    std::memcpy(bytes + sizeof packed, &offsetSeconds, sizeof offsetSeconds);
    SetBytes(column, TAdoCellKind::ZonedDateTime, bytes, sizeof bytes);
}

char* TAdoRowStore::ReserveBytes(size_t maxSize)
{
    // The 4-byte length prefix needs room in the same chunk as the value.
    const size_t need = maxSize + sizeof(uint32_t);
    if (!m_chunk || m_chunkUsed + need > m_chunkSize) {
        // A value larger than a standard chunk gets a chunk of its exact size, which is never
        // taken from or returned to the spares.
        const size_t size = need > kChunkBytes ? need : kChunkBytes;
        // Left unzeroed: every byte is written before its cell points at it, and zeroing a
        // whole chunk for a result of a few short values touched a megabyte of fresh pages.
        std::unique_ptr<char[]> chunk = size == kChunkBytes ? TakeSpare(m_spareChunks) : nullptr;
        if (!chunk)
            chunk = std::make_unique_for_overwrite<char[]>(size);
        char* raw = chunk.get();
        {
            std::lock_guard lock(m_mutex);
            m_chunkDirectory.Append(raw);
            m_chunks.push_back(std::move(chunk));
            m_chunkSizes.push_back(size);
            // This index becomes the high 32 bits of every reference into the chunk.
            m_chunkIndex = uint32_t(m_chunks.size() - 1);
            m_memory += size;
        }
        m_chunk = raw;
        m_chunkSize = size;
        m_chunkUsed = 0;
    }
    m_reserved = maxSize;
    // m_chunkUsed advances only in CommitBytes, so the pointer skips the prefix that CommitBytes
    // fills in.
    return m_chunk + m_chunkUsed + sizeof(uint32_t);
}

void TAdoRowStore::CommitBytes(int column, TAdoCellKind kind, size_t size)
{
    // A commit larger than the reservation is cut to it, so the chunk never overflows.
    if (size > m_reserved)
        size = m_reserved;
    const uint32_t length = uint32_t(size);
    std::memcpy(m_chunk + m_chunkUsed, &length, sizeof length);
    // For example, offset 100 in chunk 3 gives (3 << 32) | 100.
    const uint64_t ref = (uint64_t(m_chunkIndex) << 32) | uint64_t(m_chunkUsed);
    // m_writtenBytes counts value bytes only, not the length prefixes.
    m_chunkUsed += sizeof length + size;
    m_writtenBytes += int64_t(size);
    SetCell(column, kind, ref);
}

void TAdoRowStore::SetBytes(int column, TAdoCellKind kind, const char* data, size_t size)
{
    char* target = ReserveBytes(size);
    // With zero bytes, data is never touched; the cell still points at a zero length.
    if (size)
        std::memcpy(target, data, size);
    CommitBytes(column, kind, size);
}

void TAdoRowStore::EndRow()
{
    // Only the count advances; readers see the row after Publish.
    ++m_written;
}

void TAdoRowStore::AppendRow(const TAdoRowStore& from, int64_t row)
{
    BeginRow();
    for (int column = 0; column < m_columns; ++column) {
        const TAdoCellKind kind = from.Kind(row, column);
        switch (kind) {
        case TAdoCellKind::Null:
            // A NULL copied from an unreadable cell stays marked as unreadable.
            if (from.IsUnreadable(row, column))
                SetUnreadable(column);
            else
                SetNull(column);
            break;
        case TAdoCellKind::Text:
        case TAdoCellKind::Blob:
        // These values are copied into this store's own chunks, because the source slot refers to
        // the source's chunks.
        case TAdoCellKind::ZonedDateTime: {
            const auto bytes = from.Bytes(row, column);
            SetBytes(column, kind, bytes.first, bytes.second);
            break;
        }
        default: // the value is in the slot itself
            SetCell(column, kind, from.SlotOf(row, column));
            break;
        }
    }
    EndRow();
}

void TAdoRowStore::SetUnreadable(int column)
{
    SetNull(column);
    std::lock_guard lock(m_mutex);
    // The keys rise as long as each row's columns are marked in ascending order, which the binary
    // search in IsUnreadable needs.
    m_unreadable.push_back(m_written * m_columns + column);
    m_anyUnreadable.store(true, std::memory_order_release);
}

bool TAdoRowStore::IsUnreadable(int64_t row, int column) const
{
    // Until any cell is marked, reads skip the lock entirely.
    if (!m_anyUnreadable.load(std::memory_order_acquire))
        return false;
    std::lock_guard lock(m_mutex);
    return std::binary_search(m_unreadable.begin(), m_unreadable.end(), row * m_columns + column);
}

TAdoRowStore::Block* TAdoRowStore::BlockOf(int64_t row) const
{
    return m_blockDirectory.At(size_t(row / kBlockRows));
}

TAdoCellKind TAdoRowStore::Kind(int64_t row, int column) const
{
    // Same index as SetCell, with the row's position inside its block.
    return TAdoCellKind(BlockOf(row)->Kinds[size_t(column) * kBlockRows + size_t(row % kBlockRows)]);
}

uint64_t TAdoRowStore::SlotOf(int64_t row, int column) const
{
    return BlockOf(row)->Slots[size_t(column) * kBlockRows + size_t(row % kBlockRows)];
}

int64_t TAdoRowStore::Int(int64_t row, int column) const
{
    return int64_t(SlotOf(row, column));
}

double TAdoRowStore::Real(int64_t row, int column) const
{
    const uint64_t bits = SlotOf(row, column);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

uint64_t TAdoRowStore::Packed(int64_t row, int column) const
{
    return SlotOf(row, column);
}

uint64_t TAdoRowStore::ZonedPacked(int64_t row, int column, int32_t& offsetSeconds) const
{
    // memcpy is used because chunk offsets carry no alignment.
    const char* bytes = Bytes(row, column).first;
    uint64_t packed;
    std::memcpy(&packed, bytes, sizeof packed);
    std::memcpy(&offsetSeconds, bytes + sizeof packed, sizeof offsetSeconds);
    return packed;
}

std::pair<const char*, size_t> TAdoRowStore::Bytes(int64_t row, int column) const
{
    const uint64_t ref = SlotOf(row, column);
    // The high half of the reference picks the chunk and the low half is the offset of the length
    // prefix.
    const char* chunk = m_chunkDirectory.At(size_t(ref >> 32));
    const char* at = chunk + (ref & 0xFFFFFFFFu);
    uint32_t length;
    std::memcpy(&length, at, sizeof length);
    return {at + sizeof length, length};
}

void TAdoRowStore::ReleaseRowsBefore(int64_t row)
{
    // A forward-only reader asks at every row; a block is freed once in kBlockRows of them.
    if (row / kBlockRows <= m_releasedBlocks.load(std::memory_order_relaxed))
        return;
    std::lock_guard lock(m_mutex);
    // The cap keeps the last block, the one being written, from ever being released. For example,
    // row 5000 keeps block 4 and frees blocks 0 to 3.
    const int64_t keepBlock = qMin<int64_t>(row / kBlockRows, int64_t(m_blocks.size()) - 1);
    // Checked again under the lock, since the relaxed test above ran without it.
    if (keepBlock <= m_releasedBlocks)
        return;
    for (int64_t b = m_releasedBlocks; b < keepBlock; ++b) {
        m_blockDirectory.Clear(size_t(b));
        KeepSpare(m_spareBlocks, std::move(m_blocks[size_t(b)]), BlockBytes());
        m_memory -= BlockBytes();
    }
    m_releasedBlocks = keepBlock;
    // Chunks before the kept block's FirstChunk are referred to only by rows already freed.
    const size_t keepChunk = m_blocks[size_t(keepBlock)]->FirstChunk;
    for (size_t c = m_releasedChunks; c < keepChunk && c < m_chunks.size(); ++c) {
        m_chunkDirectory.Clear(c);
        if (m_chunkSizes[c] == kChunkBytes)
            KeepSpare(m_spareChunks, std::move(m_chunks[c]), kChunkBytes);
        else
            m_chunks[c].reset();
        m_memory -= m_chunkSizes[c];
    }
    // qMax keeps m_releasedChunks from moving backward.
    m_releasedChunks = qMax(m_releasedChunks, keepChunk);
}

template <typename T>
std::unique_ptr<T> TAdoRowStore::TakeSpare(std::vector<std::unique_ptr<T>>& spares)
{
    std::lock_guard lock(m_mutex);
    // With no spares the caller allocates new memory; otherwise the most recently kept one is
    // reused.
    if (spares.empty())
        return nullptr;
    std::unique_ptr<T> spare = std::move(spares.back());
    spares.pop_back();
    return spare;
}

// A release that would push the spares past kMaxSpareBytes is dropped on return and freed. With 1
// MiB chunks, that means at most four spare chunks.
template <typename T>
void TAdoRowStore::KeepSpare(std::vector<std::unique_ptr<T>>& spares, std::unique_ptr<T> released, size_t bytes)
{
    // Called under the lock. A reader that frees what the writer's thread allocated takes the
    // lock of that thread's malloc arena, against the driver's own allocations there at every
    // value, and its frees merge the arena's small free chunks: both threads then run measurably
    // slower, by chance of how the heap lies. Handed back, the writer reuses them instead.
    if ((spares.size() + 1) * bytes <= kMaxSpareBytes)
        spares.push_back(std::move(released));
}

int64_t TAdoRowStore::FirstKeptRow() const
{
    std::lock_guard lock(m_mutex);
    // Released blocks are whole, so the first kept row is always a multiple of kBlockRows.
    return m_releasedBlocks.load() * kBlockRows;
}

size_t TAdoRowStore::MemoryBytes() const
{
    std::lock_guard lock(m_mutex);
    // Spares are excluded: m_memory drops when memory becomes a spare and rises again when
    // BeginRow or ReserveBytes reuses it.
    return m_memory;
}
