#pragma once
#include <QDialog>
#include <QKeySequence>
#include <QLineEdit>

// Captures exactly one key combination: modifiers alone are shown while held but never taken.
class THotKeyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit THotKeyEdit(QWidget* parent = nullptr);

    QKeySequence HotKey() const { return m_hotKey; }
    void SetHotKey(const QKeySequence& hotKey);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    QKeySequence m_hotKey;
};

// "ショートカットキーの入力": the capture dialog of the options dialog's shortcut page.
class THotKeyForm : public QDialog {
    Q_OBJECT
public:
    explicit THotKeyForm(QWidget* parent = nullptr);

    void SetHotKey(const QKeySequence& hotKey) { HotKeyEdit->SetHotKey(hotKey); }
    QKeySequence GetHotKey() const { return HotKeyEdit->HotKey(); }

    THotKeyEdit* HotKeyEdit = nullptr;
};

// The capture as the options dialog's shortcut edits run it: a form owned by `owner`, seeded with
// `hotKey` and shown modally. On OK `hotKey` receives the captured combination and the result is
// true; a cancelled capture leaves `hotKey` as it was. The form is freed before returning.
bool CaptureHotKey(QWidget* owner, QKeySequence& hotKey);
