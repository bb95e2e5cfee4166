#pragma once
// Bytes that live elsewhere (in a rowset's store, a mapped file, a byte array) together with
// what keeps them there: a large value handed on without being copied, and without outliving
// its memory however long the receiver keeps it.
#include <QByteArray>

#include <memory>

class TSharedBytes {
public:
    TSharedBytes() = default;
    TSharedBytes(std::shared_ptr<const void> owner, const char* data, qint64 size)
        : m_owner(std::move(owner)), m_data(data), m_size(size)
    {
    }
    // Takes the array itself (implicitly shared: nothing is copied).
    static TSharedBytes Of(QByteArray bytes)
    {
        auto owner = std::make_shared<const QByteArray>(std::move(bytes));
        return TSharedBytes(owner, owner->constData(), owner->size());
    }

    const char* Data() const { return m_data; }
    qint64 Size() const { return m_size; }
    // The bytes as an array that does not own them: valid only while this or a copy lives.
    QByteArray RawData() const { return QByteArray::fromRawData(m_data, qsizetype(m_size)); }

private:
    std::shared_ptr<const void> m_owner;
    const char* m_data = nullptr;
    qint64 m_size = 0;
};
