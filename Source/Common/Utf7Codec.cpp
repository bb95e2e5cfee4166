/*
 * Converts between UTF-16 text and UTF-7 bytes. Both directions share one base64 alphabet:
 * Utf7Base64Value is the decoder's inverse of Base64Alphabet, and IsUtf7DirectByte decides which
 * characters stay outside base64 runs. ResumeUtf7Run adjusts a cut-off tail so that DecodeUtf7 can
 * read it on its own.
 */
#include "Common/Utf7Codec.h"

#include <QChar>

namespace {

// The position of each character is its 6-bit value, and Utf7Base64Value maps every character back
// to that same position.
constexpr char Base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

int Utf7Base64Value(unsigned char b)
{
    if (b >= 'A' && b <= 'Z')
        return b - 'A';
    if (b >= 'a' && b <= 'z')
        return b - 'a' + 26;
    if (b >= '0' && b <= '9')
        return b - '0' + 52;
    if (b == '+')
        return 62;
    if (b == '/')
        return 63;
    return -1;
}

bool IsUtf7DirectByte(unsigned char b)
{
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9'))
        return true;
    switch (b) {
    case '\t': case '\n': case '\r': case ' ': case '\'': case '(': case ')': case ',': case '-':
    case '.': case '/': case ':': case '?':
        return true;
    default:
        return false;
    }
}

QByteArray EncodeUtf7(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 2);
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const char16_t u = text.at(i).unicode();
        if (u == '+') {
            out += "+-";
            ++i;
        } else if (u < 0x80 && IsUtf7DirectByte(static_cast<unsigned char>(u))) {
            out += static_cast<char>(u);
            ++i;
        } else {
            out += '+';
            quint32 bits = 0;
            int bitCount = 0;
            for (; i < n; ++i) {
                const char16_t v = text.at(i).unicode();
                if (v < 0x80 && IsUtf7DirectByte(static_cast<unsigned char>(v)))
                    break;
                bits = (bits << 16) | v;
                bitCount += 16;
                while (bitCount >= 6) {
                    bitCount -= 6;
                    out += Base64Alphabet[(bits >> bitCount) & 0x3F];
                }
            }
            if (bitCount > 0)
                out += Base64Alphabet[(bits << (6 - bitCount)) & 0x3F];
            out += '-';
        }
    }
    return out;
}

QString DecodeUtf7(const QByteArray& data)
{
    QString text;
    text.reserve(data.size());
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    const auto* const end = p + data.size();
    while (p < end) {
        const unsigned char b = *p++;
        if (b != '+') {
            text += b < 0x80 ? QChar(b) : QChar(QChar::ReplacementCharacter);
            continue;
        }
        if (p < end && *p == '-') {
            text += QLatin1Char('+');
            ++p;
            continue;
        }
        // Reads 6 bits per base64 character and emits a unit each time 16 are collected: "AOk"
        // gives 18 bits, which is U+00E9 with 2 bits left over. A "+" at the end of the data, or
        // one followed by neither base64 nor "-", adds nothing.
        quint32 bits = 0;
        int bitCount = 0;
        int value;
        while (p < end && (value = Utf7Base64Value(*p)) >= 0) {
            bits = (bits << 6) | static_cast<quint32>(value);
            bitCount += 6;
            if (bitCount >= 16) {
                bitCount -= 16;
                text += QChar(static_cast<char16_t>(bits >> bitCount));
            }
            ++p;
        }
        // Only "-" is taken as the end of a run; any other byte is read again as ordinary text on
        // the next pass.
        if (p < end && *p == '-')
            ++p;
    }
    return text;
}

void ResumeUtf7Run(QByteArray& bytes)
{
    if (!bytes.isEmpty() && Utf7Base64Value(static_cast<unsigned char>(bytes[0])) >= 0)
        bytes.prepend('+');
    else if (bytes.startsWith('-'))
        bytes.remove(0, 1);
}
