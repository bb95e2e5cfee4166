#include "platform/csv/CsvReader.h"

#include "Common/VgError.h"
#include "Common/VgFormat.h"

namespace {

// Every character above ',' is plain: most are decided by one comparison.
bool IsPlain(char16_t c)
{
    return c > u',' || (c != u',' && c != u'"' && c != u'\r' && c != u'\n' && c != 0);
}

bool IsQuotedPlain(char16_t c)
{
    return c > u'"' || (c != u'"' && c != u'\r' && c != u'\n' && c != 0);
}

// A field is mostly one run of characters: made at its size rather than grown into. One that
// goes on over many pieces (a long line) grows by doubling, never past the record's limit.
void AppendRun(QString& field, const char16_t* run, qsizetype size, qsizetype maxChars)
{
    if (field.isEmpty()) {
        field = QString(reinterpret_cast<const QChar*>(run), size);
        return;
    }
    const qsizetype needed = field.size() + size;
    if (needed > field.capacity())
        field.reserve(qMax(needed, qMin(2 * field.capacity(), maxChars)));
    field.append(QStringView(run, size));
}

} // namespace

TCsvReader::TCsvReader(const QString& path, qsizetype maxRecordChars, qsizetype pieceBytes)
    : m_path(path), m_source(path, pieceBytes), m_maxRecordChars(maxRecordChars)
{
}

bool TCsvReader::FillText()
{
    if (m_textEnded)
        return false;
    m_pos = 0;
    qsizetype undecodable = -1;
    if (!m_source.Next(m_text, undecodable)) {
        m_text.clear();
        m_textEnd = 0;
        m_textEnded = true;
        return false;
    }
    m_textEnd = undecodable >= 0 ? undecodable : m_text.size();
    return true;
}

bool TCsvReader::Take(char16_t c)
{
    if (!Peek(c))
        return false;
    ++m_pos;
    return true;
}

bool TCsvReader::Peek(char16_t c)
{
    if (m_pos >= m_text.size() && !FillText())
        return false;
    return m_text[m_pos] == c;
}

void TCsvReader::Refuse(qint64 line, const QString& reason) const
{
    throw EVgError(VgFormat(QStringLiteral("CSVファイルを読み込めません: %s"), {m_path}) + u'\n'
                   + VgFormat(QStringLiteral("%d行目: "), {line}) + reason);
}

bool TCsvReader::Next(bool keepFields)
{
    return NextRecord(keepFields, false);
}

bool TCsvReader::NextHeader(bool keepFields)
{
    return NextRecord(keepFields, true);
}

bool TCsvReader::NextRecord(bool keepFields, bool header)
{
    if (m_nextLeadingBlankLine > 0)
        return NextHeldRecord();
    const bool more = ReadRecord(keepFields);
    if (more && !m_firstRecordRead) {
        m_firstRecordRead = true;
        m_blankLineIsRecord = m_recordFields == 1;
        if (m_blankLineIsRecord && !header && m_recordLine > 1) {
            // Lines 1 .. m_recordLine - 1 were blank: empty values of the one column, before it.
            m_heldRecordLine = m_recordLine;
            m_heldFields.swap(m_fields);
            m_nextLeadingBlankLine = 1;
            return NextHeldRecord();
        }
    }
    return more;
}

bool TCsvReader::NextHeldRecord()
{
    m_recordFields = 1;
    if (m_nextLeadingBlankLine < m_heldRecordLine) {
        m_recordLine = m_nextLeadingBlankLine++;
        m_fields = QStringList{QString()};
        return true;
    }
    m_nextLeadingBlankLine = 0;
    m_recordLine = m_heldRecordLine;
    m_fields.swap(m_heldFields);
    m_heldFields.clear();
    return true;
}

bool TCsvReader::ReadRecord(bool keepFields)
{
    m_fields.clear();
    m_recordFields = 1;
    QString field;
    bool started = false;     // a character of the record was read
    bool inQuotes = false;
    bool fieldQuoted = false; // the current field began with a quote
    bool fieldStarted = false; // the current field has characters that were not kept
    qsizetype recordChars = 0;
    const auto grow = [&](qsizetype chars) {
        recordChars += chars;
        if (recordChars > m_maxRecordChars)
            Refuse(m_recordLine, VgFormat(QStringLiteral("1件のレコードが大きすぎます（%.0n文字まで）。"),
                                          {double(m_maxRecordChars)}));
    };
    for (;;) {
        if (m_pos >= m_textEnd) {
            if (m_pos < m_text.size())
                Refuse(m_line, VgFormat(QStringLiteral("文字コード「%s」として読めないバイトが含まれています。"),
                                        {EncodingName(Encoding())}));
            if (FillText())
                continue; // the next piece may begin with what did not decode
            if (inQuotes)
                Refuse(m_recordLine, QStringLiteral("引用符が閉じられていません。"));
            if (!started)
                return false;
            if (keepFields)
                m_fields.append(field);
            return true;
        }
        const char16_t* text = reinterpret_cast<const char16_t*>(m_text.constData());
        const qsizetype size = m_textEnd;
        const char16_t c = text[m_pos];
        if (c == 0)
            Refuse(m_line, QStringLiteral("NUL文字が含まれています。"));
        if (!started) {
            if (c == u'\r' || c == u'\n') { // a blank line
                ++m_pos;
                if (c == u'\r')
                    Take(u'\n');
                if (m_blankLineIsRecord) {
                    m_recordLine = m_line++;
                    if (keepFields)
                        m_fields.append(QString());
                    return true;
                }
                ++m_line;
                continue;
            }
            started = true;
            m_recordLine = m_line;
        }
        if (inQuotes) {
            qsizetype end = m_pos;
            while (end < size && IsQuotedPlain(text[end]))
                ++end;
            if (end > m_pos) {
                grow(end - m_pos);
                if (keepFields)
                    AppendRun(field, text + m_pos, end - m_pos, m_maxRecordChars);
                m_pos = end;
                continue;
            }
            ++m_pos;
            if (c == u'"') {
                if (Take(u'"')) {
                    grow(1);
                    field.append(u'"');
                } else {
                    inQuotes = false;
                }
            } else {
                grow(1);
                field.append(QChar(c));
                if (c == u'\n' || (c == u'\r' && !Peek(u'\n')))
                    ++m_line;
            }
            continue;
        }
        qsizetype end = m_pos;
        while (end < size && IsPlain(text[end]))
            ++end;
        if (end > m_pos) {
            grow(end - m_pos);
            if (keepFields)
                AppendRun(field, text + m_pos, end - m_pos, m_maxRecordChars);
            else
                fieldStarted = true;
            m_pos = end;
            continue;
        }
        ++m_pos;
        switch (c) {
        case u',':
            ++m_recordFields;
            if (keepFields)
                m_fields.append(field);
            field.clear();
            fieldQuoted = false;
            fieldStarted = false;
            break;
        case u'\r':
        case u'\n':
            if (c == u'\r')
                Take(u'\n');
            ++m_line;
            if (keepFields)
                m_fields.append(field);
            return true;
        case u'"':
            // A quote opens a quoted field only at its start; elsewhere it is an ordinary
            // character, as lenient readers take it.
            if (field.isEmpty() && !fieldStarted && !fieldQuoted) {
                inQuotes = true;
                fieldQuoted = true;
                // Quoted, it is a value even when nothing follows: the empty text, not NULL.
                if (keepFields)
                    field = QStringLiteral("");
            } else {
                grow(1);
                field.append(u'"');
            }
            break;
        }
    }
}

QStringList CsvColumnNames(const QString& path, bool firstLineAsSchema, qsizetype maxRecordChars)
{
    // The first record is measured before its text is kept: one past the limit is refused in the
    // time its characters take to read, without building them.
    TCsvReader measure(path, maxRecordChars);
    if (!measure.NextHeader(false))
        return {};
    if (firstLineAsSchema) {
        TCsvReader header(path, maxRecordChars);
        header.NextHeader(true);
        return header.Fields();
    }
    QStringList names;
    for (qsizetype i = 1; i <= measure.FieldCount(); ++i)
        names << QStringLiteral("Field%1").arg(i);
    return names;
}
