#pragma once
// The lines a viewer shows, made from the file's bytes only when asked for, so that a value of
// any size is shown without turning it into one text.
#include "Common/TextFileEncoding.h"

#include <QString>
#include <QStringList>

#include <vector>

class TViewerLines {
public:
    virtual ~TViewerLines() = default;
    virtual qint64 Count() const = 0;
    virtual QString Line(qint64 index) const = 0;
};

// Lines made from bytes that stay where they are (the viewer's mapped file).
class TByteLines : public TViewerLines {
protected:
    TByteLines(const uchar* data, qint64 size) : m_data(data), m_size(size) {}
    const uchar* m_data;
    qint64 m_size;
};

// Text in a byte encoding, one line per LF; the encoding is detected once from the start.
class TTextLines : public TByteLines {
public:
    TTextLines(const uchar* data, qint64 size);
    qint64 Count() const override { return qint64(m_starts.size()); }
    QString Line(qint64 index) const override;
    TTextEncoding Encoding() const { return m_encoding; }

private:
    std::vector<qint64> m_starts;
    TTextEncoding m_encoding = teAutoDetect;
};

// UTF-16LE text (a byte-order mark skipped), one line per LF.
class TUnicodeLines : public TByteLines {
public:
    TUnicodeLines(const uchar* data, qint64 size);
    qint64 Count() const override { return qint64(m_starts.size()); }
    QString Line(qint64 index) const override;

private:
    std::vector<qint64> m_starts;
};

// Fixed-width lines of the bytes as characters, a byte outside printable ASCII as ".".
class TBinaryLines : public TByteLines {
public:
    static constexpr int kWidth = 80;
    TBinaryLines(const uchar* data, qint64 size) : TByteLines(data, size) {}
    qint64 Count() const override { return (m_size + kWidth - 1) / kWidth; }
    QString Line(qint64 index) const override;
};

// "00000010  10 11 ... 1F  ................": offset, 16 bytes, their characters.
class THexLines : public TByteLines {
public:
    THexLines(const uchar* data, qint64 size) : TByteLines(data, size) {}
    qint64 Count() const override { return (m_size + 15) / 16; }
    QString Line(qint64 index) const override;
};

// Lines of a text already made (the text of a rich-text document).
class TStringLines : public TViewerLines {
public:
    explicit TStringLines(const QString& text) : m_lines(text.split(QLatin1Char('\n'))) {}
    qint64 Count() const override { return m_lines.size(); }
    QString Line(qint64 index) const override { return m_lines.value(index); }

private:
    QStringList m_lines;
};
