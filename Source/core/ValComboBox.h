#pragma once
#include <QComboBox>
#include <QStringList>

// A combo box that carries a second list, Values, beside its items: the i-th value belongs to
// the i-th item (stored codes behind shown captions). Keeping the two aligned is the user's task.
class TValComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TValComboBox(QWidget* parent = nullptr);

    const QStringList& Values() const { return values_; }
    void SetValues(const QStringList& values) { values_ = values; }

    // Clears the items and the values.
    void Clear();

private:
    QStringList values_;
};
