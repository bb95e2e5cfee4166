// The grid, column-title and BLOB commands of the result pane.
#include "documents/BaseQueryFormM.h"

#include "Common/RegularFile.h"
#include "Common/TextFileEncoding.h"
#include "Common/VgError.h"
#include "core/AppUtils.h"
#include "core/Prompter.h"
#include "documents/BlobViewFormM.h"
#include "platform/ado/AdoRecordView.h"
#include "platform/grid/ColumnCustomizeDialog.h"
#include "platform/grid/ResultGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <memory>

// Filter for the BLOB file dialogs: entries are separated by ";;", and each is a caption followed
// by its patterns in parentheses.
QString TBaseQueryForm::BlobFileFilter()
{
    return QStringLiteral("すべてのファイル(*.*);;"
                          "テキストファイル(*.txt;*.csv;*.htm;*.html;*.xml;*.css;*.log;*.ini) "
                          "(*.txt *.csv *.htm *.html *.xml *.css *.log *.ini);;"
                          "画像ファイル(*.gif;*.cur;*.pcx;*.ani;*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf) "
                          "(*.gif *.cur *.pcx *.ani *.jpg *.jpeg *.bmp *.ico *.emf *.wmf)");
}

// True only when a result is open and its record view allows modification.
bool TBaseQueryForm::CanChangeData() const
{
    return ResultActive() && ResultSource()->CanModify();
}

void TBaseQueryForm::CopySelectionActionExecute()
{
    // Copies only while the focus is in the grid or one of its children; anywhere else the command
    // does nothing.
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == m_resultGrid || m_resultGrid->isAncestorOf(focus)))
        m_resultGrid->CopySelection();
}

void TBaseQueryForm::DeleteSelectedActionExecute()
{
    if (!CanChangeData())
        return;
    // Rows are deleted only after the user confirms with OK; Cancel or closing the box leaves
    // them.
    if (Prompter().Message(QStringLiteral("削除します。よろしいですか？"), QMessageBox::Warning,
                           QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
        != QMessageBox::Ok)
        return;
    m_resultGrid->DeleteSelectedRows();
    // The deletion changes the row count, so the label is refreshed.
    UpdateRecordCount();
}

void TBaseQueryForm::SelectAllActionExecute()
{
    if (ResultSource()->Active())
        m_resultGrid->SelectAllRows();
}

void TBaseQueryForm::SetNullActionExecute()
{
    const int column = m_resultGrid->FocusedColumn();
    // A negative column means there is no focused cell.
    if (column < 0 || !CanChangeData())
        return;
    ResultSource()->SetFieldValue(column, QVariant()); // posted later, as any edit
}

void TBaseQueryForm::CopyColumnTitleActionExecute()
{
    const int column = m_resultGrid->HotColumn();
    // HotColumn is the column whose title menu was opened; the range check keeps a stale value
    // from reading past the model's columns.
    if (column >= 0 && column < m_resultGrid->GridModel()->columnCount())
        QApplication::clipboard()->setText(
            m_resultGrid->GridModel()->headerData(column, Qt::Horizontal).toString());
}

void TBaseQueryForm::SetFixedColActionExecute()
{
    const int column = m_resultGrid->HotColumn();
    if (column >= 0)
        m_resultGrid->SetColumnFixed(column, !m_resultGrid->IsColumnFixed(column));
}

void TBaseQueryForm::HideColumnActionExecute()
{
    const int column = m_resultGrid->HotColumn();
    if (column >= 0)
        m_resultGrid->HideColumn(column);
}

void TBaseQueryForm::CustomizeColActionExecute()
{
    // Changes made in the dialog reach the grid only when the dialog is accepted.
    TColumnCustomizeDialog dialog(m_resultGrid, this);
    if (dialog.exec() == QDialog::Accepted)
        dialog.Apply();
}

void TBaseQueryForm::BlobLoadFromFileActionExecute()
{
    // FocusedColumnIsBlob also checks this column's range, so the column read here is valid by the
    // time it is used.
    const int column = m_resultGrid->FocusedColumn();
    if (!FocusedColumnIsBlob() || !CanChangeData())
        return;
    const QString fieldName = ResultSource()->FieldDef(column).Name;
    // The suggested file name is the field's name inside the documents folder.
    const QString fileName = Prompter().OpenFileName(QString(), QDir(GetMyDocumentsDirectory()).filePath(fieldName),
                                                     BlobFileFilter());
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    // A file that cannot be opened raises EVgError before anything is written, so the field keeps
    // its value.
    if (!OpenRegularFileForReading(file))
        throw EVgError(QStringLiteral("ファイル %1 を開けません。").arg(fileName));
    const QByteArray bytes = file.readAll();
    // A memo holds text: the file's bytes are decoded as a text file is.
    QVariant value = bytes;
    if (AdoFieldClassOf(ResultSource()->FieldDef(column).DataType) == TAdoFieldClass::Memo) {
        TTextEncoding encoding = teAutoDetect;
        value = DecodeTextBytes(bytes, encoding, false);
    }
    ResultSource()->SetFieldValue(column, value);
    // Unlike SetNull, the loaded value is posted at once.
    ResultSource()->Post();
}

void TBaseQueryForm::BlobSaveToFileActionExecute()
{
    const int column = m_resultGrid->FocusedColumn();
    const qint64 row = ResultSource()->CurrentRow();
    // A negative row means there is no current record.
    if (!FocusedColumnIsBlob() || row < 0)
        return;
    const QString fieldName = ResultSource()->FieldDef(column).Name;
    const QString fileName = Prompter().SaveFileName(QString(), QDir(GetMyDocumentsDirectory()).filePath(fieldName),
                                                     BlobFileFilter());
    if (fileName.isEmpty())
        return;
    // A memo is written as UTF-8, which keeps every character it holds.
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(ResultSource()->Bytes(row, column)) < 0 || !file.commit())
        throw EVgError(QStringLiteral("ファイル %1 に書き込めません。").arg(fileName));
}

void TBaseQueryForm::BlobShowViewerActionExecute()
{
    const int column = m_resultGrid->FocusedColumn();
    const qint64 row = ResultSource()->CurrentRow();
    if (!FocusedColumnIsBlob() || row < 0)
        return;
    // The value is shown where the result holds it, however large: no copy in memory or on disk.
    auto viewer = std::make_unique<TBlobViewForm>(this);
    // Until ShowValue returns, the unique_ptr owns the viewer and deletes it if ShowValue throws;
    // release then lets the viewer outlive this method.
    viewer->ShowValue(ResultSource()->SharedBytes(row, column));
    viewer.release();
}
