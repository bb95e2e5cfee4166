#pragma once
#include <QMessageBox>
#include <QString>
#include <QStringList>

class QPoint;
class QPrinter;
class QUrl;

// Every question, message box, input box and file dialog of the system goes through the one
// prompter, so that tests can answer them. The default prompter shows the real Qt dialogs,
// parented to the active window.
class TPrompter {
public:
    virtual ~TPrompter() = default;

    virtual QMessageBox::StandardButton Message(const QString& text, QMessageBox::Icon icon,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton) = 0;
    // A question shown with its top-left corner at a screen point (beside the text it is about).
    // The base version asks Message.
    virtual QMessageBox::StandardButton MessageAt(const QString& text, QMessageBox::Icon icon,
                                                  QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton,
                                                  const QPoint& topLeft);
    // Returns false when the user cancelled; value holds the text typed otherwise.
    virtual bool InputText(const QString& caption, const QString& label, QString& value,
                           bool password) = 0;
    virtual QString OpenFileName(const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    virtual QStringList OpenFileNames(const QString& caption, const QString& dir,
                                      const QString& filter) = 0;
    virtual QString SaveFileName(const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    virtual QString FolderName(const QString& caption, const QString& dir) = 0;
    // The save dialog that proposes `path` (folder and file name), adds `defaultSuffix` to a
    // name typed without one and never asks about overwriting (its callers ask their own one
    // question). With comboItems it shows an extra combo box labelled comboLabel: comboIndex
    // comes in as the preselected entry (-1: none) and returns the chosen one. Added for the
    // query and project save commands; the base version asks SaveFileName and leaves
    // comboIndex as it came.
    virtual QString SaveFileNameEx(const QString& caption, const QString& path,
                                   const QString& filter, const QString& defaultSuffix,
                                   const QString& comboLabel, const QStringList& comboItems,
                                   int& comboIndex);
    // A message with a long account behind a details button (the base version shows the text
    // alone).
    virtual void MessageWithDetails(const QString& text, const QString& details, QMessageBox::Icon icon);
    // The printer set-up dialog on `printer`; false when cancelled or refused.
    virtual bool PrinterSetup(QPrinter& printer);
    // Hands a document (help pages) to the desktop's viewer; false when none took it.
    virtual bool OpenUrl(const QUrl& url);
};

// The prompter in force (the default one unless a test installed its own).
TPrompter& Prompter();
// Installs a prompter (not owned); nullptr restores the default.
void SetPrompter(TPrompter* prompter);

// The message shapes the windows use again and again.
void ShowErrorMessage(const QString& text);      // error icon, OK
void ShowInfoMessage(const QString& text);       // information icon, OK
void ShowWarningMessage(const QString& text);    // warning icon, OK
void ShowInfoMessageWithDetails(const QString& text, const QString& details); // information, OK
bool ConfirmOkCancel(const QString& text);       // question, OK/Cancel: true for OK
bool ConfirmYesNo(const QString& text);          // question, Yes/No: true for Yes
// Question with Yes/No/Cancel; returns the pressed button.
QMessageBox::StandardButton AskYesNoCancel(const QString& text);
