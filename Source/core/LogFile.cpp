/*
 * Keeps log records in memory and converts each one to and from a single text line. Add flattens
 * line breaks, stores each record's line length and trims the oldest records against the size
 * limit. ParseLine reverses LineOf, turning doubled '>' in the title back into single ones.
 * LoadFromFile and SaveToFile move the whole list through a CP932-encoded file, and a loaded
 * record's length is recomputed so trimming treats it like an added one.
 */
#include "core/LogFile.h"

#include "Common/Cp932Codec.h"
#include "Common/RegularFile.h"
#include "Common/VgError.h"

#include <QDateTime>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QRegularExpression>

namespace {

constexpr int kLineEndLength = 2;   // CR LF

// The log file is in the system's ANSI code page (CP932), through the project's own codec so
// that it writes and reads exactly what the query files and exports do.
QByteArray ToAnsi(const QString& text) { return EncodeCp932(text); }

QString FromAnsi(const QByteArray& bytes) { return DecodeCp932(bytes); }

QString OneLine(QString text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    // The CR LF pair is matched first, so "a\r\nb\nc" becomes "a b c" with one blank per break,
    // not two.
    return text.replace(lineBreak, QStringLiteral(" "));
}

QString DoubledTitle(const QString& title)
{
    QString doubled = title;
    // Doubling keeps the first single '>' free to act as the separator: the title "a>b" is written
    // as "a>>b" followed by ">".
    return doubled.replace('>', QStringLiteral(">>"));
}

// Why a file could not be used, in the user's language where the reason is a common one.
QString ReasonOf(const QFileDevice& file)
{
    return file.error() == QFileDevice::PermissionsError ? QStringLiteral("アクセス権がありません。") : file.errorString();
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
    // The length counts QString characters, not bytes of the encoded file.
    record.LineLength = LineOf(record).size() + kLineEndLength;
    m_records.append(std::move(record));
    TrimToSizeLimit();
}

void TLogFile::TrimToSizeLimit()
{
    if (m_sizeLimit == 0)
        return;
    qint64 sum = 0;
    // Walks from newest to oldest, summing line lengths. At the first index where the sum reaches
    // the limit, the records before it are dropped and that one is kept. For example, lengths 30,
    // 40 and 50 with limit 80: 50, then 90 at index 1, so only the 30 is removed. If the total
    // never reaches the limit, nothing is dropped.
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
    // Any text before the first '[' is ignored.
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
            // If the title has no single '>', the whole rest of the line becomes the title and the
            // text is empty.
            break;
        }
        record.Title += line[i++];
    }
    record.Text = line.mid(i);
    // Recomputed from the parsed parts, so text skipped before '[' does not count against the
    // limit.
    record.LineLength = LineOf(record).size() + kLineEndLength;
    return true;
}

void TLogFile::LoadFromFile(const QString& path)
{
    QFile file(path);
    if (!IsRegularFile(path))
        throw EVgError(QStringLiteral("ログファイル %1 を読み込めません。通常のファイルではありません。").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw EVgError(QStringLiteral("ログファイル %1 を読み込めません。%2").arg(path, ReasonOf(file)));
    const QString text = FromAnsi(file.readAll());
    // The records are replaced only after the file has opened, so a failed load keeps the old
    // ones.
    m_records.clear();
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    // The final CR LF leaves an empty last piece; ParseLine rejects it because it has no '['.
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
    // The default lies in the documents folder, which many Linux homes do not have.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw EVgError(QStringLiteral("ログファイル %1 に書き込めません。フォルダ %2 を作成できません。").arg(path, folder));
    QSaveFile file(path);
    // A failure in open, write or commit gives the same message; ReasonOf reads the reason from
    // the file object's error.
    if (!file.open(QIODevice::WriteOnly) || file.write(ToAnsi(text)) < 0 || !file.commit())
        throw EVgError(QStringLiteral("ログファイル %1 に書き込めません。%2").arg(path, ReasonOf(file)));
}
