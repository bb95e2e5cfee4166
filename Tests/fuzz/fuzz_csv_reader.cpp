// The CSV reader as the import uses it, over a file holding the input's bytes. Bytes: reading
// ends; lines only grow; a refusal names a line past the records read; any piece size reads the
// same records as one piece (records, and lines longer than a piece, cross piece edges); a first
// pass that keeps no fields finds the same records; a record limit refuses exactly the first
// record past it. Text: records written as the CSV export writes them (its quoting, CR LF, CP932
// or a Unicode encoding with its mark) are read back field for field on their lines, NULL apart
// from the empty text.
#include "FuzzSupport.h"

#include "Common/Cp932Codec.h"
#include "Common/TextFileEncoding.h"
#include "Common/VgError.h"
#include "documents/ExportValueText.h"
#include "platform/csv/CsvReader.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {

const QString& ScratchFile()
{
    static QTemporaryDir dir;
    static const QString file = dir.filePath(QStringLiteral("fuzz.csv"));
    return file;
}

void WriteScratch(const QByteArray& bytes)
{
    QFile file(ScratchFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        FuzzFail("the scratch file is written", ScratchFile());
}

struct TReading {
    TTextEncoding encoding = teAutoDetect;
    QList<qint64> lines;
    QList<QStringList> records;
    QString refusal; // the message without the file's name; empty when the file was read
    qint64 refusedLine = 0;

    QString Shown() const
    {
        QString shown = EncodingName(encoding) + u'\n';
        for (qsizetype i = 0; i < lines.size(); ++i)
            shown += QString::number(lines[i]) + u':' + FuzzShow(records[i].join(u'|')) + u'\n';
        return shown + FuzzShow(refusal);
    }
    bool operator==(const TReading& other) const
    {
        return encoding == other.encoding && lines == other.lines && records == other.records
               && refusal == other.refusal;
    }
};

qsizetype FieldChars(const QStringList& fields)
{
    qsizetype chars = 0;
    for (const QString& field : fields)
        chars += field.size();
    return chars;
}

// Every record can be no shorter than one character, so more records than bytes is a reader
// that no longer moves on.
TReading ReadScratch(qsizetype fileBytes, qsizetype maxRecordChars, qsizetype pieceBytes, bool keepFields)
{
    TReading reading;
    try {
        TCsvReader reader(ScratchFile(), maxRecordChars, pieceBytes);
        reading.encoding = reader.Encoding();
        while (reader.Next(keepFields)) {
            FUZZ_CHECK(reading.lines.size() < fileBytes, QStringLiteral("reading does not end\n") + reading.Shown());
            FUZZ_CHECK(reader.Line() > (reading.lines.isEmpty() ? 0 : reading.lines.last()), reading.Shown());
            reading.lines << reader.Line();
            reading.records << reader.Fields();
        }
    } catch (const EVgError& error) {
        static const QRegularExpression refusal(QStringLiteral("^CSVファイルを読み込めません: .*\n([0-9]+)行目: .+$"));
        const QRegularExpressionMatch match = refusal.match(error.message());
        FUZZ_CHECK(match.hasMatch(), FuzzShow(error.message()));
        reading.refusedLine = match.captured(1).toLongLong();
        FUZZ_CHECK(reading.refusedLine > (reading.lines.isEmpty() ? 0 : reading.lines.last()),
                   reading.Shown() + u'\n' + FuzzShow(error.message()));
        reading.refusal = error.message().section(u'\n', 1);
    }
    return reading;
}

void CheckBytes(QByteArray bytes, std::uint8_t choice, std::uint8_t limitChoice)
{
    // Marks up front reach the Unicode encodings whatever the detector would say of the rest.
    static const char* const Marks[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
    bytes.prepend(Marks[choice & 3]);
    WriteScratch(bytes);
    const qsizetype size = bytes.size() + 1;
    const TReading whole = ReadScratch(size, TCsvReader::kMaxRecordChars, TCsvTextSource::kPieceBytes, true);

    static const qsizetype PieceBytes[] = {16, 17, 18, 19, 21, 24, 64, 255};
    const TReading pieced = ReadScratch(size, TCsvReader::kMaxRecordChars, PieceBytes[(choice >> 2) & 7], true);
    FUZZ_CHECK(pieced == whole, QStringLiteral("in pieces of %1 bytes\n").arg(PieceBytes[(choice >> 2) & 7])
                                    + pieced.Shown() + QStringLiteral("\nin one piece\n") + whole.Shown());

    TReading counted = ReadScratch(size, TCsvReader::kMaxRecordChars, TCsvTextSource::kPieceBytes, false);
    counted.records = whole.records;
    FUZZ_CHECK(counted == whole, QStringLiteral("without fields\n") + counted.Shown() + u'\n' + whole.Shown());

    // With a limit, the records up to the first one past it are read, and that one is refused.
    const qsizetype limit = limitChoice & 0x3F;
    const TReading limited = ReadScratch(size, limit, 16, true);
    qsizetype over = 0;
    while (over < whole.records.size() && FieldChars(whole.records[over]) <= limit)
        ++over;
    // Blank lines before a first record of one field are handed on once that record is read: its
    // refusal comes before them.
    bool leadingBlanks = over < whole.records.size();
    for (qsizetype i = 0; i < over && leadingBlanks; ++i)
        leadingBlanks = whole.records[i].size() == 1 && whole.records[i][0].isNull();
    const QString detail = QStringLiteral("limit %1\n").arg(limit) + limited.Shown() + u'\n' + whole.Shown();
    FUZZ_CHECK(limited.records == whole.records.mid(0, leadingBlanks ? 0 : over), detail);
    if (over < whole.records.size()) {
        FUZZ_CHECK(limited.refusal.contains(QStringLiteral("大きすぎます")) && limited.refusedLine == whole.lines[over],
                   detail);
    } else if (whole.refusal.isEmpty()) {
        FUZZ_CHECK(limited.refusal.isEmpty(), detail);
    } else {
        FUZZ_CHECK(!limited.refusal.isEmpty(), detail);
    }
}

// The lines a text spans as the reader counts them: CR LF, LF and a lone CR each end one.
qint64 LineBreaks(QStringView text)
{
    qint64 breaks = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' || (text[i] == u'\r' && !(i + 1 < text.size() && text[i + 1] == u'\n')))
            ++breaks;
    }
    return breaks;
}

// The rest of the input as records of fields: U+001E ends a record, U+001F a field, a field of
// just U+001D is NULL, and the quoting of each field is a bit of `quoting`.
void CheckRoundTrip(const QString& input, std::uint8_t choice, std::uint8_t quoting)
{
    QString written;
    int column = 0;
    const QStringList rows = input.split(QChar(0x1E));
    // Each row as written: its fields, where it starts, and whether it wrote nothing (one NULL).
    QList<QStringList> rowFields;
    QList<qsizetype> rowStarts;
    QList<bool> rowBlank;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const qsizetype start = written.size();
        QStringList fields;
        const QStringList values = rows[r].split(QChar(0x1F));
        for (qsizetype f = 0; f < values.size(); ++f) {
            // A NUL is refused by the reader and never written by a database's text.
            const QString value = QString(values[f]).replace(QChar(0), QChar(u' '));
            const bool isNull = value == QChar(0x1D);
            if (f > 0)
                written += u',';
            AppendCsvTextValue(written, value, isNull, quoting >> (column++ % 8) & 1);
            fields << (isNull ? QString() : value);
        }
        rowFields << fields;
        rowStarts << start;
        rowBlank << (written.size() == start);
        if (r + 1 < rows.size() || choice & 1)
            written += QStringLiteral("\r\n");
    }
    // A blank line is a record in a file whose first record has one field (also before it, and
    // unless nothing follows it), else no record.
    const qsizetype firstRecord = rowBlank.indexOf(false);
    const bool blankIsRecord = firstRecord >= 0 && rowFields[firstRecord].size() == 1;
    QList<qint64> lines;
    QList<QStringList> records;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (!rowBlank[r] || (blankIsRecord && (r + 1 < rows.size() || choice & 1))) {
            lines << 1 + LineBreaks(QStringView(written).left(rowStarts[r]));
            records << rowFields[r];
        }
    }

    QByteArray bytes;
    TTextEncoding expected = teShiftJIS;
    switch (choice >> 1 & 3) {
    case 0: {
        int unmappable = 0;
        bytes = EncodeCp932(written, &unmappable);
        if (unmappable > 0)
            return;
        break;
    }
    case 1:
        bytes = QStringEncoder(QStringConverter::Utf8, QStringConverter::Flag::WriteBom)(written);
        expected = teUTF8BOM;
        break;
    case 2:
        bytes = QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)(written);
        expected = teUTF16;
        break;
    default:
        bytes = QStringEncoder(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom)(written);
        expected = teUTF16BE;
        break;
    }
    WriteScratch(bytes);
    static const qsizetype PieceBytes[] = {16, 23, 64, TCsvTextSource::kPieceBytes};
    const TReading reading =
        ReadScratch(bytes.size() + 1, TCsvReader::kMaxRecordChars, PieceBytes[choice >> 3 & 3], true);
    // A short CP932 file may well be told as another Japanese code; only what is told as CP932
    // (or ASCII that every code reads alike) must come back.
    if (expected == teShiftJIS && reading.encoding != teShiftJIS
        && !(reading.encoding == teASCII && written == QString::fromLatin1(bytes)))
        return;
    // Nothing written writes no mark either.
    FUZZ_CHECK((reading.encoding == expected || written.isEmpty()) && reading.refusal.isEmpty() && reading.records == records
                   && reading.lines == lines,
               QStringLiteral("written\n") + FuzzShow(written) + QStringLiteral("\nread\n") + reading.Shown());
    // NULL (a field left empty) and the empty text ("") stay apart.
    const auto nulls = [](const QList<QStringList>& read) {
        QList<QList<bool>> marks;
        for (const QStringList& fields : read) {
            QList<bool> record;
            for (const QString& field : fields)
                record << field.isNull();
            marks << record;
        }
        return marks;
    };
    FUZZ_CHECK(nulls(reading.records) == nulls(records),
               QStringLiteral("NULL and empty text\n") + FuzzShow(written) + QStringLiteral("\nread\n") + reading.Shown());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const std::uint8_t choice = input.Byte();
    const std::uint8_t second = input.Byte();
    if (choice & 0x80)
        CheckRoundTrip(input.RestText(), choice, second);
    else
        CheckBytes(input.RestBytes(), choice, second);
    return 0;
}
