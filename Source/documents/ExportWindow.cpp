/*
 * Builds the modal dialog shared by the export and import windows: a labelled file-name edit on
 * top, an empty body layout that subclasses fill through Body(), and a row holding a default run
 * button and a cancel button. The run button's click goes to the pure virtual ExecuteBitBtnClick,
 * which each subclass implements, and cancel rejects the dialog.
 */
#include "documents/ExportWindow.h"

#include "documents/FileNameEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Each filter entry is the text the dialog shows followed by its patterns in parentheses, with
// ";;" between entries.
const QString kCsvFileFilter =
    QStringLiteral("CSVファイル (*.csv;*.txt) (*.csv *.txt);;すべてのファイルs (*.*) (*)");
const QString kSqlFileFilter =
    QStringLiteral("SQLファイル (*.sql;*.txt) (*.sql *.txt);;すべてのファイルs (*.*) (*)");

TExportWindow::TExportWindow(QWidget* owner, const QString& caption, const QString& filter,
                             const QString& defaultExtension, const QString& executeText,
                             TFileNameEdit::TDialogKind dialogKind)
    : QDialog(owner)
{
    setWindowTitle(caption);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("ファイル名"), this));
    FileNameEdit = new TFileNameEdit(this, filter, defaultExtension, dialogKind);
    layout->addWidget(FileNameEdit);
    m_body = new QVBoxLayout;
    layout->addLayout(m_body);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ExecuteBitBtn = new QPushButton(executeText, this);
    ExecuteBitBtn->setObjectName(QStringLiteral("ExecuteBitBtn"));
    ExecuteBitBtn->setDefault(true);
    CancelBitBtn = new QPushButton(QStringLiteral("キャンセル"), this);
    CancelBitBtn->setObjectName(QStringLiteral("CancelBitBtn"));
    buttons->addWidget(ExecuteBitBtn);
    buttons->addWidget(CancelBitBtn);
    layout->addLayout(buttons);
    // The lambda calls the virtual only at click time, after construction has finished, so the
    // subclass's override is the one that runs.
    connect(ExecuteBitBtn, &QPushButton::clicked, this, [this] { ExecuteBitBtnClick(); });
    connect(CancelBitBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The height comes from the size hint at this point, so widgets a subclass adds to Body()
    // afterwards are not counted unless the subclass resizes.
    resize(460, sizeHint().height());
}
