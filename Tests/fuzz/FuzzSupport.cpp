/*
 * Reads the fuzzer's bytes for TFuzzInput, reports a broken property, and escapes text for failure
 * messages. Each TFuzzInput read starts at m_pos and moves it forward, to the end or past a
 * separator, so successive calls take successive parts of one input.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

QByteArray TFuzzInput::BytesUntil(char separator)
{
    const std::size_t start = m_pos;
    while (m_pos < m_size && m_data[m_pos] != separator)
        ++m_pos;
    QByteArray piece(m_data + start, qsizetype(m_pos - start));
    // Steps over the separator so the next read starts after it; at the end there is none to take.
    if (m_pos < m_size)
        ++m_pos;
    return piece;
}

QByteArray TFuzzInput::RestBytes()
{
    QByteArray rest(m_data + m_pos, qsizetype(m_size - m_pos));
    m_pos = m_size;
    return rest;
}

QString TFuzzInput::RestUtf16()
{
    // An odd last byte is dropped: five bytes left give two code units.
    const std::size_t units = (m_size - m_pos) / 2;
    QString text(qsizetype(units), Qt::Uninitialized);
    for (std::size_t i = 0; i < units; ++i) {
        const auto low = std::uint8_t(m_data[m_pos + 2 * i]);
        const auto high = std::uint8_t(m_data[m_pos + 2 * i + 1]);
        // Low byte first, so bytes 41 00 give U+0041.
        text[qsizetype(i)] = QChar(char16_t(low | high << 8));
    }
    m_pos = m_size;
    return text;
}

void FuzzFail(const char* property, const QString& detail)
{
    std::fprintf(stderr, "PROPERTY FAILED: %s\n%s\n", property, detail.toUtf8().constData());
    // abort does not flush stdio, so the message is flushed first.
    std::fflush(stderr);
    std::abort();
}

QString FuzzShow(const QString& text)
{
    QString shown;
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f && c != u'\\')
            shown += c;
        else
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return shown;
}

QString FuzzShow(const QByteArray& bytes)
{
    QString shown;
    for (const char b : bytes) {
        const auto u = std::uint8_t(b);
        if (u >= 0x20 && u < 0x7f && u != '\\')
            shown += QChar(u);
        else
            shown += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    }
    return shown;
}
