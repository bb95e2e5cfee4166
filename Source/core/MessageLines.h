#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

class QPlainTextEdit;

// The lines a script run writes its account into (the result pane's memo, or a plain list).
// The executor holds them through a QPointer, so lines whose owner went away during a run are
// never written to.
class TMessageLines : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // One entry; an entry may hold a line break.
    virtual void Add(const QString& line) = 0;
};

// Keeps the entries in a list.
class TStringListLines final : public TMessageLines {
    Q_OBJECT
public:
    using TMessageLines::TMessageLines;
    void Add(const QString& line) override { m_lines.append(line); }
    const QStringList& Lines() const { return m_lines; }
    void Clear() { m_lines.clear(); }

private:
    QStringList m_lines;
};

// Appends each entry to a plain-text memo as new lines. It is the memo's child, so it goes
// with the memo.
class TMemoLines final : public TMessageLines {
    Q_OBJECT
public:
    explicit TMemoLines(QPlainTextEdit* memo);
    void Add(const QString& line) override;

private:
    QPlainTextEdit* m_memo;
};
