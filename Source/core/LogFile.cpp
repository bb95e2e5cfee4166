#include "core/LogFile.h"

#include "Common/VgError.h"

#include <QDateTime>
#include <algorithm>
#include <QFile>
#include <QSaveFile>
#include <QRegularExpression>
#include <cerrno>
#include <iconv.h>

namespace {

constexpr int kLineEndLength = 2;   // CR LF

// The log file is in the system's ANSI code page (CP932). A character the code page lacks is
// written as "?", as Windows does; a byte that is no CP932 character reads as U+FFFD.
QByteArray ConvertWithIconv(const char* to, const char* from, const QByteArray& input,
                            int inputUnit, const QByteArray& substitute)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw EVgError(QStringLiteral("文字コード %1 の変換を開始できません。").arg(to));
    QByteArray output;
    QByteArray buffer(4096, Qt::Uninitialized);
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    while (inLeft > 0) {
        char* out = buffer.data();
        size_t outLeft = static_cast<size_t>(buffer.size());
        const size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
        const int error = errno;
        output.append(buffer.constData(), buffer.size() - static_cast<qsizetype>(outLeft));
        if (rc != static_cast<size_t>(-1) || error == E2BIG)
            continue;
        // An unconvertible or incomplete unit: substitute and step over it (a surrogate pair
        // counts as one character).
        output.append(substitute);
        size_t step = std::min<size_t>(inputUnit, inLeft);
        if (inputUnit == 2 && inLeft >= 4) {
            const char16_t unit = static_cast<unsigned char>(in[0]) | (static_cast<unsigned char>(in[1]) << 8);
            if (QChar::isHighSurrogate(unit))
                step = 4;
        }
        in += step;
        inLeft -= step;
    }
    iconv_close(cd);
    return output;
}

QByteArray ToAnsi(const QString& text)
{
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return ConvertWithIconv("CP932", "UTF-16LE", utf16, 2, "?");
}

QString FromAnsi(const QByteArray& bytes)
{
    const QByteArray replacement("\xFD\xFF", 2);   // U+FFFD in UTF-16LE
    const QByteArray utf16 = ConvertWithIconv("UTF-16LE", "CP932", bytes, 1, replacement);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.constData()),
                              utf16.size() / 2);
}

QString OneLine(QString text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return text.replace(lineBreak, QStringLiteral(" "));
}

QString DoubledTitle(const QString& title)
{
    QString doubled = title;
    return doubled.replace('>', QStringLiteral(">>"));
}

} // namespace

void TLogFile::Add(const QString& title, const QString& text)
{
    Add(QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")), title, text);
}

void TLogFile::Add(const QString& time, const QString& title, const QString& text)
{
    if (!m_active)
        return;
    TLogRecord record{OneLine(time), OneLine(title), OneLine(text)};
    record.LineLength = LineOf(record).size() + kLineEndLength;
    m_records.append(std::move(record));
    TrimToSizeLimit();
}

void TLogFile::TrimToSizeLimit()
{
    if (m_sizeLimit == 0)
        return;
    qint64 sum = 0;
    for (qsizetype i = m_records.size() - 1; i >= 0; --i) {
        sum += m_records[i].LineLength;
        if (sum >= m_sizeLimit) {
            m_records.remove(0, i);
            return;
        }
    }
}

QString TLogFile::LineOf(const TLogRecord& record)
{
    return '[' + record.Time + ']' + DoubledTitle(record.Title) + '>' + record.Text;
}

bool TLogFile::ParseLine(const QString& line, TLogRecord& record)
{
    const qsizetype open = line.indexOf('[');
    if (open < 0)
        return false;
    const qsizetype close = line.indexOf(']', open + 1);
    if (close < 0)
        return false;
    record.Time = line.mid(open + 1, close - open - 1);
    record.Title.clear();
    qsizetype i = close + 1;
    while (i < line.size()) {
        if (line[i] == '>') {
            if (i + 1 < line.size() && line[i + 1] == '>') {
                record.Title += '>';
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        record.Title += line[i++];
    }
    record.Text = line.mid(i);
    record.LineLength = LineOf(record).size() + kLineEndLength;
    return true;
}

void TLogFile::LoadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EVgError(QStringLiteral("ログファイル %1 を読み込めません。").arg(path));
    const QString text = FromAnsi(file.readAll());
    m_records.clear();
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    for (const QString& line : text.split(lineEnd)) {
        TLogRecord record;
        if (ParseLine(line, record))
            m_records.append(std::move(record));
    }
}

void TLogFile::SaveToFile(const QString& path) const
{
    QString text;
    for (const TLogRecord& record : m_records)
        text += LineOf(record) + QStringLiteral("\r\n");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(ToAnsi(text)) < 0 || !file.commit())
        throw EVgError(QStringLiteral("ログファイル %1 に書き込めません。").arg(path));
}
