// The result pane's export commands: the shown rows to a CSV file or an INSERT script.
#include "documents/BaseQueryFormM.h"

#include "core/AppUtils.h"
#include "core/MainDataM.h"
#include "documents/DataSetExportDataM.h"
#include "documents/ExportFileName.h"
#include "documents/SaveToCsvDialogM.h"
#include "documents/SaveToSQLDialogM.h"
#include "platform/ado/AdoRecordView.h"

#include <QApplication>
#include <QDir>

namespace {

// The document's caption is its tab's title ("Untitled1" for a new query), without the mark
// that the tab shows for unsaved changes: the mark is no part of an export file's name.
QString DocumentCaption(const TContentForm& form)
{
    return form.TabSheet() ? form.TabSheet()->Title() : form.windowTitle();
}

} // namespace

void TBaseQueryForm::ExportToCsvActionExecute()
{
    if (!ResultActive())
        return;
    TSaveToCsvDialog dialog(this);
    dialog.SetFileName(ExportFileName(GetMyDocumentsDirectory(), DocumentCaption(*this), QStringLiteral(".csv")));
    dialog.Execute(ResultSource());
}

void TBaseQueryForm::ExportToSqlActionExecute()
{
    if (!ResultActive())
        return;
    TSaveToSqlDialog dialog(this, MainData ? MainData->DBMSName() : QString());
    dialog.SetFileName(ExportFileName(GetMyDocumentsDirectory(), DocumentCaption(*this), QStringLiteral("_ins.sql")));
    dialog.Execute(ResultSource());
}

void TBaseQueryForm::ExportToExcelActionExecute()
{
    if (!ResultActive() || !DataSetExportData)
        return;
    // ".xlsx": a workbook named ".xls" makes spreadsheet programs warn that the name lies.
    // No dialog lets the user pick another folder, so a documents folder not made yet is made
    // here rather than failing the export.
    QDir().mkpath(GetMyDocumentsDirectory());
    const QString fileName = ExportFileName(GetMyDocumentsDirectory(), DocumentCaption(*this), QStringLiteral(".xlsx"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct TRestoreCursor {
        ~TRestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    if (ResultSource()->Filtered())
        DataSetExportData->ExportFilteredToExcel(fileName, ResultSource());
    else
        DataSetExportData->ExportToExcel(fileName, ResultSource());
}
