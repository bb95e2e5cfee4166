#pragma once
#include "documents/FileNameEdit.h"

#include <QDialog>

class QPushButton;
class QVBoxLayout;

// The pattern the export and import windows share: a modal window centred on the main window
// with a file-name edit under "ファイル名", the window's own fields and options, a run button
// (the default button) and a cancel button. A subclass adds its fields to Body() and runs its
// work from ExecuteBitBtnClick.
class TExportWindow : public QDialog {
    Q_OBJECT
public:
    TExportWindow(QWidget* owner, const QString& caption, const QString& filter, const QString& defaultExtension,
                  const QString& executeText,
                  TFileNameEdit::TDialogKind dialogKind = TFileNameEdit::TDialogKind::Save);

    TFileNameEdit* FileNameEdit;
    QPushButton* ExecuteBitBtn;
    QPushButton* CancelBitBtn;

    virtual void ExecuteBitBtnClick() = 0;

protected:
    QVBoxLayout* Body() const { return m_body; }

private:
    QVBoxLayout* m_body;
};

// Filters of the file dialogs, in Qt's form with the texts as the windows show them.
extern const QString kCsvFileFilter;
extern const QString kSqlFileFilter;
