// The options dialog's shortcut page: the main window's actions by category, the key and the
// alternative keys of the action in focus, and the step that gives the actions their new keys.
//
// The edit panel belongs to the node in focus: it is written back into that node when the
// focus leaves it, and "設定" or leaving the page first moves the focus to the first node, so
// a key typed without moving in the tree is kept.
#include "windows/OptionFormM.h"

#include "core/ShortCutText.h"
#include "windows/HotKeyFormM.h"
#include "windows/MainFormM.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Text -> shortcut -> text: the stored form, or empty for text that names no key.
QString NormalisedShortCutText(const QString& text)
{
    return ShortCutToText(TextToShortCut(text));
}

// The static_cast relies on every item of ShortCutTree being a TCommandTreeNode, as
// BuildShortCutTree creates them; a null item gives null data.
TCommandTreeData* NodeData(QTreeWidgetItem* node)
{
    auto* commandNode = static_cast<TCommandTreeNode*>(node);
    return commandNode ? &commandNode->Data : nullptr;
}

// An edit for one shortcut, with a button that captures a key combination.
QLineEdit* HotKeyEdit(QWidget* parent, const QString& name, std::function<void()> capture)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    QAction* button = edit->addAction(QIcon(QStringLiteral(":/glyphs/hot-key.png")), QLineEdit::TrailingPosition);
    button->setText(QStringLiteral("..."));
    button->setToolTip(QStringLiteral("キー操作で入力"));
    button->setObjectName(name + QStringLiteral("Button"));
    QObject::connect(button, &QAction::triggered, edit, std::move(capture));
    return edit;
}

} // namespace

// Only column 0's display text is composed; every other column and role is QTreeWidgetItem's. A
// category (Kind 0) shows its name, and an action shows its text, two spaces and its key text.
// Because this text is computed when painted, a change to Data needs only a repaint.
QVariant TCommandTreeNode::data(int column, int role) const
{
    if (column != 0 || role != Qt::DisplayRole)
        return QTreeWidgetItem::data(column, role);
    if (Data.Kind == 0)
        return Data.Text;
    return QStringLiteral("%1  %2").arg(Data.Text, Data.ShortCutText);
}

QWidget* TOptionForm::CreateShortCutPage()
{
    auto* page = new QWidget(PageControl);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("ショートカットの設定"), page));
    ShortCutTree = new QTreeWidget(page);
    ShortCutTree->setObjectName(QStringLiteral("ShortCutTree"));
    ShortCutTree->setHeaderHidden(true);
    ShortCutTree->setColumnCount(1);
    layout->addWidget(ShortCutTree, 1);

    MainHotKey = HotKeyEdit(page, QStringLiteral("MainHotKey"), [this] { MainHotKeyClickBtn(); });
    SubHotKey = HotKeyEdit(page, QStringLiteral("SubHotKey"), [this] { SubHotKeyClickBtn(); });
    AddShortCutButton = new QPushButton(QStringLiteral("↓"), page);
    AddShortCutButton->setObjectName(QStringLiteral("AddShortCutButton"));
    DelShortCutButton = new QPushButton(QStringLiteral("↑"), page);
    DelShortCutButton->setObjectName(QStringLiteral("DelShortCutButton"));
    for (QPushButton* button : {AddShortCutButton, DelShortCutButton}) {
        // Keeps the arrow buttons from becoming the dialog's default button, so Enter typed in an
        // edit does not press them.
        button->setAutoDefault(false);
        button->setFixedWidth(32);
    }
    SubHotKeyListBox = new QListWidget(page);
    SubHotKeyListBox->setObjectName(QStringLiteral("SubHotKeyListBox"));
    SubHotKeyListBox->setMaximumHeight(80);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("ショートカット"), page), 0, 0);
    grid->addWidget(MainHotKey, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("代替ショートカット"), page), 1, 0);
    grid->addWidget(SubHotKey, 1, 1);
    auto* arrows = new QHBoxLayout;
    arrows->addWidget(AddShortCutButton);
    arrows->addWidget(DelShortCutButton);
    arrows->addStretch();
    grid->addLayout(arrows, 2, 1);
    grid->addWidget(SubHotKeyListBox, 3, 1);
    auto* note = new QLabel(QStringLiteral("使用できる特殊キー:\nShift Ctrl Alt Ins Del\nBkSp Tab Esc Enter Space \n"
                                           "PgUp PgDn End Home \nLeft Right Up Down "),
                            page);
    // The note spans the four rows of the edit column, beside them in column 2.
    grid->addWidget(note, 0, 2, 4, 1, Qt::AlignTop);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);

    // The panel is stored into the node being left before the new node loads it; in the other
    // order the new node's keys would overwrite the unsaved ones.
    connect(ShortCutTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                ShortCutTreeFocusChanging(previous);
                ShortCutTreeFocusChanged(current);
            });
    connect(AddShortCutButton, &QPushButton::clicked, this, &TOptionForm::AddShortCutButtonClick);
    connect(DelShortCutButton, &QPushButton::clicked, this, &TOptionForm::DelShortCutButtonClick);
    // No node is current yet, so the panel starts disabled.
    ShortCutTreeFocusChanged(nullptr);
    return page;
}

void TOptionForm::BuildShortCutTree()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ShortCutTree->setUpdatesEnabled(false);
    {
        // Cleared without storing the panel into a node that is going away.
        const QSignalBlocker blocker(ShortCutTree);
        ShortCutTree->clear();
    }
    // The panel is disabled by hand because the blocked clear never reported the lost current
    // item.
    ShortCutTreeFocusChanged(nullptr);
    const QList<QAction*>& actions = m_mainForm.Actions();
    // Categories keep the order and spelling of their first action; later spellings that differ
    // only in case add no node.
    QStringList categories;
    for (const QAction* action : actions) {
        const QString category = action->property("category").toString();
        const bool known = std::any_of(categories.begin(), categories.end(), [&](const QString& c) {
            return c.compare(category, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            categories << category;
    }
    for (const QString& category : categories)
        ShortCutTree->addTopLevelItem(new TCommandTreeNode({.Text = category, .Kind = 0}));
    for (const QAction* action : actions) {
        QTreeWidgetItem* categoryNode = FindCategoryNode(action->property("category").toString());
        if (!categoryNode)
            continue;
        // The first key is the main shortcut and the rest are alternatives; with no keys, value(0)
        // gives an empty sequence and so an empty text.
        const QList<QKeySequence> keys = m_mainForm.ShortCutsOf(action);
        QStringList alternatives;
        for (const QKeySequence& key : keys.mid(1))
            if (const QString text = ShortCutToText(key); !text.isEmpty())
                alternatives << text;
        // Name holds the action's objectName, by which ApplyShortCuts finds the action again.
        categoryNode->addChild(new TCommandTreeNode({.Name = action->objectName(),
                                                     .Text = action->text(),
                                                     .ShortCutText = ShortCutToText(keys.value(0)),
                                                     .SubShortCutText = alternatives.join(u'\n'),
                                                     .Kind = 1}));
    }
    ShortCutTree->expandAll();
    ShortCutTree->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
}

QTreeWidgetItem* TOptionForm::FindCategoryNode(const QString& category) const
{
    for (int i = 0; i < ShortCutTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = ShortCutTree->topLevelItem(i);
        const TCommandTreeData* data = NodeData(node);
        if (data->Kind == 0 && data->Text == category)
            return node;
    }
    return nullptr;
}

// Only action nodes take the panel. The main key is normalised, so text that names no key is
// stored empty; the list lines are stored as they stand, since only normalised texts enter the
// list. The SubHotKey edit's own text is kept only once it is added with the down button.
void TOptionForm::ShortCutTreeFocusChanging(QTreeWidgetItem* node)
{
    TCommandTreeData* data = NodeData(node);
    if (!data || data->Kind != 1)
        return;
    data->ShortCutText = NormalisedShortCutText(MainHotKey->text());
    QStringList lines;
    for (int i = 0; i < SubHotKeyListBox->count(); ++i)
        lines << SubHotKeyListBox->item(i)->text();
    data->SubShortCutText = lines.join(u'\n');
    // The node's text shows the key.
    ShortCutTree->viewport()->update();
}

// All controls are disabled first, so a category or no node leaves the panel disabled.
void TOptionForm::ShortCutTreeFocusChanged(QTreeWidgetItem* node)
{
    QWidget* const panel[] = {MainHotKey, SubHotKey, SubHotKeyListBox, AddShortCutButton, DelShortCutButton};
    for (QWidget* control : panel)
        control->setEnabled(false);
    const TCommandTreeData* data = NodeData(node);
    if (!data || data->Kind != 1)
        return;
    MainHotKey->setText(data->ShortCutText);
    SubHotKey->clear();
    SubHotKeyListBox->clear();
    // Splitting an empty text would give one empty line, hence the check.
    if (!data->SubShortCutText.isEmpty())
        SubHotKeyListBox->addItems(data->SubShortCutText.split(u'\n'));
    for (QWidget* control : panel)
        control->setEnabled(true);
}

// A text that names no key is not added.
void TOptionForm::AddShortCutButtonClick()
{
    const QString text = NormalisedShortCutText(SubHotKey->text());
    if (!text.isEmpty())
        SubHotKeyListBox->addItem(text);
}

void TOptionForm::DelShortCutButtonClick()
{
    QListWidgetItem* line = SubHotKeyListBox->currentItem();
    // A current item that is not selected is not removed.
    if (!line || !line->isSelected())
        return;
    // The removed key goes back into the edit, so it can be changed and added again.
    SubHotKey->setText(line->text());
    delete line;
}

void TOptionForm::MainHotKeyClickBtn()
{
    // The capture dialog starts from the key in the edit, and the edit changes only when
    // CaptureHotKey returns true.
    QKeySequence key = TextToShortCut(MainHotKey->text());
    if (CaptureHotKey(this, key))
        MainHotKey->setText(ShortCutToText(key));
}

void TOptionForm::SubHotKeyClickBtn()
{
    QKeySequence key = TextToShortCut(SubHotKey->text());
    if (CaptureHotKey(this, key))
        SubHotKey->setText(ShortCutToText(key));
}

void TOptionForm::SelectFirstShortCutNode()
{
    if (QTreeWidgetItem* first = ShortCutTree->topLevelItem(0)) {
        // Setting an item that is already current emits no change, so the panel is stored here by
        // hand; otherwise the change signal stores the node being left.
        if (ShortCutTree->currentItem() == first)
            ShortCutTreeFocusChanging(first);
        // The first node is a category, so afterwards the panel is disabled and holds no unsaved
        // keys.
        ShortCutTree->setCurrentItem(first);
    }
}

void TOptionForm::ApplyShortCuts()
{
    SelectFirstShortCutNode();
    QTreeWidgetItemIterator it(ShortCutTree);
    // The iterator visits the categories and their actions; only actions are applied.
    for (; *it; ++it) {
        const TCommandTreeData* data = NodeData(*it);
        if (data->Kind != 1)
            continue;
        // Actions are looked up by the Latin-1 form of their name; a name that matches no action
        // is skipped.
        QAction* action = m_mainForm.Action(data->Name.toLatin1().constData());
        if (!action)
            continue;
        QList<QKeySequence> keys;
        // The main key takes the first place even when empty, so alternatives keep their place
        // after it: an empty main key with one alternative gives two sequences, the first empty.
        keys << TextToShortCut(data->ShortCutText);
        if (!data->SubShortCutText.isEmpty())
            for (const QString& line : data->SubShortCutText.split(u'\n'))
                if (const QKeySequence key = TextToShortCut(line); !key.isEmpty())
                    keys << key;
        // A lone empty main key with no alternatives means the action gets no shortcuts at all.
        if (keys.size() == 1 && keys.first().isEmpty())
            keys.clear();
        m_mainForm.SetShortCutsOf(action, keys);
    }
}

void TOptionForm::PageControlChanging(int leavingPage)
{
    if (leavingPage != pgShortCuts)
        return;
    // Takes the focus out of the panel's edits before the first node is selected, which stores
    // what was typed.
    ShortCutTree->setFocus();
    SelectFirstShortCutNode();
}
