#pragma once
// What every fuzz target shares: reading the fuzzer's bytes as the inputs of a routine, and
// stopping loudly when a property does not hold, so that libFuzzer keeps the input and the
// corpus replay fails its test.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// The input read from the front: single bytes as choices, then text or bytes. Reading past the
// end gives zeros and empty pieces, so every input is a valid one.
class TFuzzInput {
public:
    TFuzzInput(const std::uint8_t* data, std::size_t size)
        : m_data(reinterpret_cast<const char*>(data)), m_size(size) {}

    bool AtEnd() const { return m_pos >= m_size; }
    std::uint8_t Byte() { return AtEnd() ? 0 : std::uint8_t(m_data[m_pos++]); }
    // The bytes up to the next `separator` (taken, not returned) or the end.
    QByteArray BytesUntil(char separator);
    QByteArray RestBytes();
    // Text as UTF-8, so that a corpus file reads as the SQL it holds; invalid sequences become
    // U+FFFD.
    QString TextUntil(char separator) { return QString::fromUtf8(BytesUntil(separator)); }
    QString RestText() { return QString::fromUtf8(RestBytes()); }
    // Text as UTF-16LE code units, so that any code unit can occur, lone surrogates included.
    QString RestUtf16();

private:
    const char* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// Prints the property and the detail (the values that broke it) and aborts.
[[noreturn]] void FuzzFail(const char* property, const QString& detail);

#define FUZZ_CHECK(condition, detail)                                                             \
    do {                                                                                          \
        if (!(condition))                                                                         \
            FuzzFail(#condition, (detail));                                                       \
    } while (false)

// The text with control characters and everything beyond ASCII escaped, for failure messages.
QString FuzzShow(const QString& text);
QString FuzzShow(const QByteArray& bytes);
