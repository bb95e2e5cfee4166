#pragma once
#include <QList>
#include <QString>

struct TLogRecord {
    QString Time;
    QString Title;
    QString Text;
    int LineLength = 0;   // characters of the record's file line, CR LF included
};

// A log of records (time, title, text) kept in memory and written to a text file as a whole:
// one line per record, "[" time "]" title ">" text CR LF, every ">" of the title doubled, in the
// system's ANSI code page. Line breaks inside a record become one blank each, so a record is
// always one line and reads back whole.
//
// A log starts inactive; an inactive log ignores new records. With a size limit (characters,
// 0 for none) the log keeps, after each new record, the newest records whose lines together
// just reach the limit and drops all older ones. Nothing is written until SaveToFile.
class TLogFile {
public:
    bool Active() const { return m_active; }
    void SetActive(bool active) { m_active = active; }
    qint64 SizeLimit() const { return m_sizeLimit; }
    void SetSizeLimit(qint64 characters) { m_sizeLimit = characters; }

    // Adds a record stamped with the local time now ("yyyy/MM/dd HH:mm:ss").
    void Add(const QString& title, const QString& text);
    void Add(const QString& time, const QString& title, const QString& text);
    void Clear() { m_records.clear(); }
    const QList<TLogRecord>& Records() const { return m_records; }

    // Replaces the records by the file's lines; lines that are not records are skipped.
    // Raises EVgError when the file cannot be read.
    void LoadFromFile(const QString& path);
    // Writes every record, replacing the file only once the new one is complete. Raises
    // EVgError when the file cannot be written.
    void SaveToFile(const QString& path) const;

    // The file line of a record, without the line end.
    static QString LineOf(const TLogRecord& record);
    // Reads a file line back; false for a line that is no record.
    static bool ParseLine(const QString& line, TLogRecord& record);

private:
    void TrimToSizeLimit();

    bool m_active = false;
    qint64 m_sizeLimit = 0;
    QList<TLogRecord> m_records;
};
