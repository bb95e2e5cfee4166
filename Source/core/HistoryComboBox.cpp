#include "core/HistoryComboBox.h"

#include "core/RegistryKeyPath.h"
#include "platform/storage/AppStorage.h"

namespace {

QString HistoryValueName(int index) { return "H" + QString::number(index); }

} // namespace

THistoryComboBox::THistoryComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    // The history decides the order of the items; typing must not add them.
    setInsertPolicy(QComboBox::NoInsert);
}

void THistoryComboBox::LoadHistory()
{
    if (regKey_.isEmpty())
        return;
    clear();
    clearEditText();
    const TAppStorage storage;
    const QString key = StoragePathOfRegistryKey(regKey_);
    if (!storage.PathExists(key))
        return;
    for (int i = 0; i < maxHistoryLength_; ++i) {
        const QString text =
            storage.ReadString(StoragePathOfRegistryValue(regKey_, HistoryValueName(i)));
        if (text.isEmpty())
            break;
        addItem(text);
    }
    // The items are offered, not chosen: the text stays empty.
    setCurrentIndex(-1);
}

void THistoryComboBox::SaveHistory()
{
    if (regKey_.isEmpty())
        return;
    TAppStorage storage;
    storage.DeleteSubTree(StoragePathOfRegistryKey(regKey_));
    for (int i = 0; i < count(); ++i)
        storage.WriteString(StoragePathOfRegistryValue(regKey_, HistoryValueName(i)), itemText(i));
}

void THistoryComboBox::AddHistory()
{
    const QString text = currentText();
    if (text.isEmpty())
        return;
    int found = -1;
    for (int i = 0; i < count() && found < 0; ++i) {
        if (itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            found = i;
    }
    if (found >= 0)
        removeItem(found);
    insertItem(0, text);
    while (count() > maxHistoryLength_)
        removeItem(count() - 1);
    // Removing the current item replaces the text with another one: point at the new entry.
    if (count() > 0)
        setCurrentIndex(0);
    else
        setEditText(text);
}
