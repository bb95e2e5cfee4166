/*
 * A modal dialog that records one key combination from the keyboard. THotKeyEdit takes every key
 * press itself and shows the held modifiers as they change. It stores a combination as soon as a
 * key that is not a modifier arrives. THotKeyForm wraps the edit with OK and Cancel buttons.
 * CaptureHotKey seeds the form, runs it and copies the result out only on OK.
 */
#include "windows/HotKeyFormM.h"

#include "core/ShortCutText.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

bool IsModifierKey(int key)
{
    // Key_unknown is treated like a modifier, so a key Qt cannot name never becomes the
    // combination.
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt
        || key == Qt::Key_Meta || key == Qt::Key_AltGr || key == Qt::Key_unknown;
}

} // namespace

THotKeyEdit::THotKeyEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
    setFocusPolicy(Qt::StrongFocus);
    SetHotKey(QKeySequence());
}

void THotKeyEdit::SetHotKey(const QKeySequence& hotKey)
{
    // Only the first combination of a sequence is kept, so a seeded multi-chord sequence shrinks
    // to one chord.
    m_hotKey = hotKey.isEmpty() ? QKeySequence() : QKeySequence(hotKey[0]);
    // Spelt as the options dialog's shortcut tree and the settings spell it.
    setText(m_hotKey.isEmpty() ? QString::fromUtf8("なし") : ShortCutToText(m_hotKey));
}

bool THotKeyEdit::event(QEvent* event)
{
    // Tab and Backtab belong to the combination being captured, not to focus moves.
    if (event->type() == QEvent::KeyPress) {
        // Every key press is routed here and reported as handled, so the base event handler never
        // moves the focus on Tab. While the edit has the focus, Escape and Return are captured as
        // keys too, and the dialog closes only through its buttons.
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QLineEdit::event(event);
}

void THotKeyEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Other modifier flags, such as the keypad flag, are dropped, so the same key gives the same
    // text wherever it is pressed.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (IsModifierKey(key)) {
        // Only what is held: the key that completes the combination is still missing.
        setText(ModifiersToText(modifiers));
        return;
    }
    // Any other key completes the combination at once, Backspace and Delete included: there is no
    // key that clears it.
    SetHotKey(QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key))));
}

void THotKeyEdit::keyReleaseEvent(QKeyEvent* event)
{
    // Letting go of modifiers without a key shows the combination held before.
    if (IsModifierKey(event->key()))
        SetHotKey(m_hotKey);
}

bool CaptureHotKey(QWidget* owner, QKeySequence& hotKey)
{
    THotKeyForm form(owner);
    form.SetHotKey(hotKey);
    // The form lives on the stack, so returning in either branch frees it.
    if (form.exec() != QDialog::Accepted)
        return false;
    hotKey = form.GetHotKey();
    return true;
}

THotKeyForm::THotKeyForm(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("ショートカットキーの入力"));
    setFixedSize(277, 105);
    auto* label = new QLabel(QString::fromUtf8("キー操作をするとショートカットキーが入力されます。"), this);
    label->setWordWrap(true);
    HotKeyEdit = new THotKeyEdit(this);
    auto* ok = new QPushButton("OK", this);
    auto* cancel = new QPushButton(QString::fromUtf8("キャンセル"), this);
    // With auto-default off, no button becomes the dialog's default when it takes the focus.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(HotKeyEdit);
    layout->addLayout(buttons);
    // The edit has the focus when the dialog opens, so the first key pressed is captured.
    HotKeyEdit->setFocus();
}
