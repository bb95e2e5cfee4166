#pragma once
#include <QComboBox>
#include <QString>

// An editable combo box that remembers the texts entered in it, newest first, as the values
// "H0", "H1", ... of a settings key. Texts compare without regard to letter case; the newest
// spelling is kept.
class THistoryComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit THistoryComboBox(QWidget* parent = nullptr);

    // A full registry key ("\SOFTWARE\VelgranoSoft\Quillet\Search\SearchWords"); empty turns
    // loading and saving off.
    QString RegKey() const { return regKey_; }
    void SetRegKey(const QString& key) { regKey_ = key; }
    int MaxHistoryLength() const { return maxHistoryLength_; }
    void SetMaxHistoryLength(int length) { maxHistoryLength_ = length; }

    // Replaces the items with the stored history, up to the first empty or missing value.
    void LoadHistory();
    // Writes the items as the only values of the key.
    void SaveHistory();
    // Puts the current text on top of the items, keeping MaxHistoryLength of them.
    void AddHistory();

private:
    QString regKey_ = QStringLiteral("Software\\UserApplication");
    int maxHistoryLength_ = 10;
};
