/*
 * Routes message boxes, input boxes, and file, print and URL requests through one global TPrompter
 * pointer, which starts at a file-local TDialogPrompter that shows Qt dialogs. The
 * Show/Confirm/Ask helpers fix the icon, the buttons and the default button, and they call
 * Prompter() on every use, so a prompter installed with SetPrompter takes effect at once. The base
 * versions of the optional virtuals fall back on Message or SaveFileName and drop what they cannot
 * show.
 */
#include "core/Prompter.h"

#include "core/AppUtils.h"
#include "core/ExtSaveDialog.h"
#include "platform/shellviews/NameIconProvider.h"

#include <QApplication>
#include <QDesktopServices>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>

namespace {

// Qt's file dialog with the names' types from our name-only provider: Qt's Japanese translation
// has no texts for its own provider, whose "Folder" and "File" would show in English.
QStringList ExecuteFileDialog(QFileDialog::AcceptMode acceptMode, QFileDialog::FileMode fileMode,
                              const QString& caption, const QString& dir, const QString& filter = QString())
{
    // The dialog is built on the stack and run modally, so its settings and the icon provider only
    // need to last through this call; a null active window leaves the dialog top-level.
    QFileDialog dialog(QApplication::activeWindow(), caption, dir, filter);
    dialog.setAcceptMode(acceptMode);
    dialog.setFileMode(fileMode);
    // ShowDirsOnly is set only for folder choice, so the open and save modes still list files.
    if (fileMode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setIconProvider(&SharedNameIconProvider());
    // A cancelled dialog gives an empty list, which FirstOf turns into an empty string for the
    // single-name prompts.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString FirstOf(const QStringList& files) { return files.isEmpty() ? QString() : files.constFirst(); }

class TDialogPrompter final : public TPrompter {
public:
    QMessageBox::StandardButton Message(const QString& text, QMessageBox::Icon icon,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override
    {
        QMessageBox box(icon, ApplicationTitle(), text, buttons,
                        QApplication::activeWindow());
        box.setDefaultButton(defaultButton);
        // With standard buttons, exec() returns the pressed button's StandardButton value, which
        // the cast restores.
        return static_cast<QMessageBox::StandardButton>(box.exec());
    }

    QMessageBox::StandardButton MessageAt(const QString& text, QMessageBox::Icon icon,
                                          QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton defaultButton,
                                          const QPoint& topLeft) override
    {
        QMessageBox box(icon, QApplication::applicationDisplayName(), text, buttons,
                        QApplication::activeWindow());
        box.setDefaultButton(defaultButton);
        // The move comes before exec(), so the box first appears with its top-left corner at the
        // given screen point instead of centred on its parent.
        box.move(topLeft);
        return static_cast<QMessageBox::StandardButton>(box.exec());
    }

    void MessageWithDetails(const QString& text, const QString& details, QMessageBox::Icon icon) override
    {
        QMessageBox box(icon, ApplicationTitle(), text, QMessageBox::Ok, QApplication::activeWindow());
        // Non-empty details add a button that reveals them on demand; the box offers only OK, so
        // its result is ignored.
        box.setDetailedText(details);
        box.exec();
    }

    bool InputText(const QString& caption, const QString& label, QString& value,
                   bool password) override
    {
        bool ok = false;
        // On cancel, ok stays false and value keeps the caller's preset text; the typed text
        // replaces value only when accepted.
        const QString text = QInputDialog::getText(
            QApplication::activeWindow(), caption, label,
            password ? QLineEdit::Password : QLineEdit::Normal, value, &ok);
        if (ok)
            value = text;
        return ok;
    }

    QString OpenFileName(const QString& caption, const QString& dir, const QString& filter) override
    {
        return FirstOf(ExecuteFileDialog(QFileDialog::AcceptOpen, QFileDialog::ExistingFile, caption, dir, filter));
    }

    QStringList OpenFileNames(const QString& caption, const QString& dir,
                              const QString& filter) override
    {
        return ExecuteFileDialog(QFileDialog::AcceptOpen, QFileDialog::ExistingFiles, caption, dir, filter);
    }

    QString SaveFileName(const QString& caption, const QString& dir, const QString& filter) override
    {
        // AnyFile lets a name that does not exist yet be typed.
        return FirstOf(ExecuteFileDialog(QFileDialog::AcceptSave, QFileDialog::AnyFile, caption, dir, filter));
    }

    QString FolderName(const QString& caption, const QString& dir) override
    {
        return FirstOf(ExecuteFileDialog(QFileDialog::AcceptOpen, QFileDialog::Directory, caption, dir));
    }

    QString SaveFileNameEx(const QString& caption, const QString& path, const QString& filter,
                           const QString& defaultSuffix, const QString& comboLabel,
                           const QStringList& comboItems, int& comboIndex) override
    {
        return ExecuteExtSaveDialog(QApplication::activeWindow(), caption, path, filter,
                                    defaultSuffix, comboLabel, comboItems, comboIndex);
    }
};

// A namespace-scope object, so the default prompter lasts for the whole run and SetPrompter always
// has something to fall back to.
TDialogPrompter g_dialogPrompter;
TPrompter* g_prompter = &g_dialogPrompter;

} // namespace

// The point is ignored: a prompter that cannot position a box answers the same question through
// Message.
QMessageBox::StandardButton TPrompter::MessageAt(const QString& text, QMessageBox::Icon icon,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton, const QPoint&)
{
    return Message(text, icon, buttons, defaultButton);
}

// The suffix, the combo label and the items are ignored, and comboIndex is left as it came, so
// callers read back their preset index.
QString TPrompter::SaveFileNameEx(const QString& caption, const QString& path,
                                  const QString& filter, const QString&, const QString&,
                                  const QStringList&, int&)
{
    return SaveFileName(caption, path, filter);
}

// The details are dropped, leaving an OK-only Message with the same icon.
void TPrompter::MessageWithDetails(const QString& text, const QString&, QMessageBox::Icon icon)
{
    Message(text, icon, QMessageBox::Ok, QMessageBox::Ok);
}

bool TPrompter::PrinterSetup(QPrinter& printer)
{
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    // QPrintDialog writes the chosen settings into printer; the result is true only for Accepted.
    return dialog.exec() == QDialog::Accepted;
}

bool TPrompter::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

TPrompter& Prompter() { return *g_prompter; }

// The pointer is stored, not owned, so an installed prompter must outlive its use; nullptr points
// back at the default.
void SetPrompter(TPrompter* prompter) { g_prompter = prompter ? prompter : &g_dialogPrompter; }

void ShowErrorMessage(const QString& text)
{
    Prompter().Message(text, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok);
}

void ShowInfoMessage(const QString& text)
{
    Prompter().Message(text, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok);
}

void ShowInfoMessageWithDetails(const QString& text, const QString& details)
{
    Prompter().MessageWithDetails(text, details, QMessageBox::Information);
}

void ShowWarningMessage(const QString& text)
{
    Prompter().Message(text, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok);
}

bool ConfirmOkCancel(const QString& text)
{
    // Any answer but OK, such as Cancel, gives false; OK is the default button, so Enter confirms.
    return Prompter().Message(text, QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel,
                              QMessageBox::Ok)
        == QMessageBox::Ok;
}

bool ConfirmYesNo(const QString& text)
{
    return Prompter().Message(text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::Yes)
        == QMessageBox::Yes;
}

QMessageBox::StandardButton AskYesNoCancel(const QString& text)
{
    // Yes is the default; the raw button comes back so the caller can tell No from Cancel.
    return Prompter().Message(text, QMessageBox::Question,
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                              QMessageBox::Yes);
}
