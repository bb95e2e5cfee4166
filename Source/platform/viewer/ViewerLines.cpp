/*
 * Line sources over raw bytes, each reading the memory given at construction and building text
 * only for the line asked for. The text and Unicode sources index their line starts once, in the
 * constructor; the binary and hex sources compute a line's range from its index and a fixed width.
 * The text source settles one encoding from the first 64 KiB and decodes every line with it.
 */
#include "platform/viewer/ViewerLines.h"

#include <cstring>

namespace {

// Bytes outside printable ASCII show as a dot, so 0x0A and 0xE3 both become ".".
QChar Printable(uchar byte) { return (byte >= 0x20 && byte < 0x7F) ? QChar(byte) : QChar(u'.'); }

// The detection looks at the start of the value only: a text's encoding shows there.
constexpr qint64 kDetectBytes = 64 * 1024;
constexpr qint64 kLongestLine = 64 * 1024;

} // namespace

TTextLines::TTextLines(const uchar* data, qint64 size) : TByteLines(data, size)
{
    // DecodeTextBytes is called for its detection only; if the encoding still reads auto-detect
    // afterwards, Shift JIS is used.
    if (size > 0) {
        DecodeTextBytes(QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(qMin(size, kDetectBytes))),
                        m_encoding, true);
        if (m_encoding == teAutoDetect)
            m_encoding = teShiftJIS;
    }
    // A line longer than kLongestLine bytes is cut into pieces of that length, so that no
    // paint decodes more than that.
    m_starts.push_back(0);
    // Example: a 150 KiB value with no LF starts lines at 0, 64 KiB and 128 KiB. A start is pushed
    // only when bytes follow it, so a final LF adds no empty last line.
    for (const uchar* p = data; size > 0 && p < data + size;) {
        const size_t span = size_t(qMin<qint64>(data + size - p, kLongestLine));
        const void* lf = std::memchr(p, '\n', span);
        if (!lf && span < size_t(kLongestLine))
            break;
        p = lf ? static_cast<const uchar*>(lf) + 1 : p + span;
        if (p < data + size)
            m_starts.push_back(p - data);
    }
}

QString TTextLines::Line(qint64 index) const
{
    if (index < 0 || index >= Count() || m_size == 0)
        return QString();
    const qint64 begin = m_starts[size_t(index)];
    qint64 end = index + 1 < Count() ? m_starts[size_t(index + 1)] : m_size;
    // Trailing LF and CR are stripped; a piece cut at 64 KiB usually has none to strip.
    while (end > begin && (m_data[end - 1] == '\n' || m_data[end - 1] == '\r'))
        --end;
    // A copy, so decoding one line cannot change the encoding chosen for the whole value.
    TTextEncoding encoding = m_encoding;
    return DecodeTextBytes(QByteArray::fromRawData(reinterpret_cast<const char*>(m_data + begin), int(end - begin)),
                           encoding, true);
}

// An odd size loses its last byte, so every line holds whole UTF-16 units.
TUnicodeLines::TUnicodeLines(const uchar* data, qint64 size) : TByteLines(data, size & ~qint64(1))
{
    // Only the FF FE mark is skipped, and a line ends after each LF unit stored as 0A 00.
    const qint64 first = (m_size >= 2 && data[0] == 0xFF && data[1] == 0xFE) ? 2 : 0;
    m_starts.push_back(first);
    for (qint64 i = first; i + 1 < m_size; i += 2)
        if (data[i] == '\n' && data[i + 1] == 0 && i + 2 < m_size)
            m_starts.push_back(i + 2);
}

QString TUnicodeLines::Line(qint64 index) const
{
    if (index < 0 || index >= Count())
        return QString();
    const qint64 begin = m_starts[size_t(index)];
    const qint64 end = index + 1 < Count() ? m_starts[size_t(index + 1)] : m_size;
    QString line(qsizetype((end - begin) / 2), Qt::Uninitialized);
    std::memcpy(line.data(), m_data + begin, size_t(line.size()) * 2);
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    // NUL units become spaces.
    line.replace(QChar(0), QChar(u' '));
    return line;
}

QString TBinaryLines::Line(qint64 index) const
{
    // Fixed rows of kWidth bytes: a row's first byte is its index times kWidth.
    const qint64 begin = index * kWidth;
    if (index < 0 || begin >= m_size)
        return QString();
    const qint64 end = qMin(m_size, begin + kWidth);
    QString line;
    line.reserve(kWidth);
    for (qint64 i = begin; i < end; ++i)
        line += Printable(m_data[i]);
    return line;
}

QString THexLines::Line(qint64 index) const
{
    const qint64 begin = index * 16;
    if (index < 0 || begin >= m_size)
        return QString();
    const qint64 end = qMin(m_size, begin + 16);
    static const char digits[] = "0123456789ABCDEF";
    // Example: row 2 starts at offset 32, giving "00000020 ", then a space and two hex digits per
    // byte, padding for missing bytes, two spaces and the printable characters.
    QString line = QStringLiteral("%1 ").arg(begin, 8, 16, QChar(u'0')).toUpper();
    QString characters;
    for (qint64 i = begin; i < begin + 16; ++i) {
        line += u' ';
        if (i < end) {
            line += QLatin1Char(digits[m_data[i] >> 4]);
            line += QLatin1Char(digits[m_data[i] & 15]);
            characters += Printable(m_data[i]);
        } else {
            // A short last row is padded so that its characters column lines up with the full
            // rows.
            line += QStringLiteral("  ");
        }
    }
    return line + QStringLiteral("  ") + characters;
}
