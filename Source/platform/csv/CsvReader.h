#pragma once
#include "platform/csv/CsvTextSource.h"

#include <QString>
#include <QStringList>

// Records of a comma-separated file as RFC 4180 writes them, read forward once: fields
// separated by ","; a field in double quotes may hold commas, doubled quotes and line breaks
// (kept as they are); records end with CR LF, LF or CR, the last one also without a break;
// blank lines are skipped, except in a file whose first record has one field: there a blank
// line is that field left empty (a one-column export writes a NULL so), also before the first
// record unless that record is the header, and skipping it would lose the row. Every value is
// text; a field left empty is a null QString, a quoted one ("") an empty one that is not null,
// so that NULL and the empty text stay apart as PostgreSQL's CSV writes them. Anything that
// cannot be a record is refused with its line: a quote never closed, a NUL character, bytes the
// file's encoding cannot decode, a record longer than the limit.
class TCsvReader {
public:
    static constexpr qsizetype kMaxRecordChars = 64 * 1024 * 1024;

    // Opens the file (see TCsvTextSource for the refusals and the pieces it is read in).
    explicit TCsvReader(const QString& path, qsizetype maxRecordChars = kMaxRecordChars,
                        qsizetype pieceBytes = TCsvTextSource::kPieceBytes);

    TTextEncoding Encoding() const { return m_source.Encoding(); }
    // Moves to the next record; false past the last one. Raises EVgError naming the line.
    // Without keepFields the record is checked and counted but its fields are not kept (a first
    // pass over a large file).
    bool Next(bool keepFields = true);
    // Next for the file's first record when it is a header: blank lines before it are no
    // records, whatever its width. Only before any other record is read.
    bool NextHeader(bool keepFields = true);
    const QStringList& Fields() const { return m_fields; }
    // The fields of the current record, also when they were not kept.
    qsizetype FieldCount() const { return m_recordFields; }
    // The line the current record starts on (1 for the file's first line).
    qint64 Line() const { return m_recordLine; }

private:
    bool NextRecord(bool keepFields, bool header);
    bool ReadRecord(bool keepFields);
    // The blank lines before a first record of one field, each an empty field, then that record.
    bool NextHeldRecord();
    bool FillText();
    // Whether the next character is c (reading the next piece when this one is used up); Take
    // also moves past it. A doubled quote or a CR LF may be cut in two by a piece's end.
    bool Take(char16_t c);
    bool Peek(char16_t c);
    [[noreturn]] void Refuse(qint64 line, const QString& reason) const;

    QString m_path;
    TCsvTextSource m_source;
    qsizetype m_maxRecordChars;
    QString m_text;        // the piece being read
    qsizetype m_pos = 0;   // next character of m_text
    qsizetype m_textEnd = 0; // where reading m_text stops: its end, or a character that did not decode
    bool m_textEnded = false;
    qint64 m_line = 1;     // line of the next character
    qint64 m_recordLine = 0;
    QStringList m_fields;
    qsizetype m_recordFields = 0;     // fields of the record read last, also when not kept
    bool m_firstRecordRead = false;
    bool m_blankLineIsRecord = false; // the first record had one field
    // A first record of one field after blank lines: it waits while those lines are handed on.
    qint64 m_nextLeadingBlankLine = 0; // the next of them; 0 when none waits
    qint64 m_heldRecordLine = 0;
    QStringList m_heldFields;
};

// The column names of a file as an import offers them: the first record's fields when it is a
// header, else "Field1", "Field2" ... as many as the first record has fields. None for an empty
// file. A first record longer than maxRecordChars is refused as any record is, before any of its
// text is kept: a first line of any length costs little time and memory.
QStringList CsvColumnNames(const QString& path, bool firstLineAsSchema,
                           qsizetype maxRecordChars = TCsvReader::kMaxRecordChars);
