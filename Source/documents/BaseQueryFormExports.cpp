// The result pane's export commands: the shown rows to a CSV file or an INSERT script.
#include "documents/BaseQueryFormM.h"

#include "core/AppUtils.h"
#include "core/MainDataM.h"
#include "documents/ExportFileName.h"
#include "documents/SaveToCsvDialogM.h"
#include "documents/SaveToSQLDialogM.h"

namespace {

// The document's caption is its tab's title ("Untitled1" for a new query).
QString DocumentCaption(const TContentForm& form)
{
    return form.TabSheet() ? form.TabSheet()->Caption() : form.windowTitle();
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
