#pragma once
#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

// A growing list of pointers that one writer appends to while readers look entries up without
// a lock. It grows by copying into an array twice as large and publishing that; the smaller
// arrays stay until the list goes, so a reader still holding one reads valid entries (together
// they take less memory than the last). The list owns nothing it points to. Appending and
// clearing are serialised by the owner.
template <typename T>
class TAdoPointerDirectory {
public:
    // Writer side. An entry is visible to a reader that synchronised with the writer after the
    // append (the row store's publication of rows).
    void Append(T* pointer)
    {
        if (m_size == m_capacity) {
            const size_t capacity = m_capacity ? m_capacity * 2 : 16;
            auto grown = std::make_unique<std::atomic<T*>[]>(capacity);
            for (size_t i = 0; i < m_size; ++i)
                grown[i].store(m_arrays.back()[i].load(std::memory_order_relaxed), std::memory_order_relaxed);
            m_current.store(grown.get(), std::memory_order_release);
            m_arrays.push_back(std::move(grown));
            m_capacity = capacity;
        }
        m_current.load(std::memory_order_relaxed)[m_size].store(pointer, std::memory_order_release);
        ++m_size;
    }
    // Forgets an entry whose target is about to go (no reader may look it up any more).
    void Clear(size_t index) { m_current.load(std::memory_order_relaxed)[index].store(nullptr, std::memory_order_relaxed); }

    // Reader side: an entry appended before the reader synchronised with the writer.
    T* At(size_t index) const
    {
        return m_current.load(std::memory_order_acquire)[index].load(std::memory_order_acquire);
    }

private:
    std::atomic<std::atomic<T*>*> m_current{nullptr};
    std::vector<std::unique_ptr<std::atomic<T*>[]>> m_arrays;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
