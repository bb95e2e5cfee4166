#pragma once
// A two-column list of keys and their values, with a title row: the keys are fixed (never
// edited), each value is edited in place unless its row is read-only.
#include <QString>
#include <QTableWidget>

class TValueListEditor : public QTableWidget {
    Q_OBJECT
public:
    explicit TValueListEditor(QWidget* parent = nullptr);

    void SetTitleCaptions(const QString& key, const QString& value);
    // Removes every row.
    void Clear();
    // A row at the end; returns its index (0-based, title row not counted).
    int InsertRow(const QString& key, const QString& value);
    int Count() const { return rowCount(); }
    QString Key(int index) const;
    QString Value(int index) const;
    void SetValue(int index, const QString& value);
    // A read-only value is shown greyed and cannot be edited.
    void SetValueReadOnly(int index, bool readOnly);
    bool ValueReadOnly(int index) const;
};
