#include "documents/DataSetExportDataM.h"

#include "Common/VgError.h"
#include "core/Prompter.h"
#include "documents/ExportExcelFile.h"
#include "documents/ExportRows.h"
#include "platform/xlsx/XlsxWorkbook.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

TDataSetExportData* DataSetExportData = nullptr;

namespace {

// A workbook without a name of its own goes into a folder nobody else writes to, so it never
// replaces another program's file; the folder stays for the spreadsheet program to read it.
QString UnnamedWorkbookPath()
{
    QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("quillet-XXXXXX")));
    if (!folder.isValid())
        throw EVgError(QStringLiteral("一時フォルダーを作成できません。\n") + folder.errorString());
    folder.setAutoRemove(false);
    return folder.filePath(QStringLiteral("Result.xlsx"));
}

void ExportRows(const QString& fileName, TAdoRecordView* dataSet)
{
    if (!dataSet)
        return;
    const bool unnamed = fileName.isEmpty();
    const QString path = unnamed ? UnnamedWorkbookPath() : fileName;
    const QString sheet = unnamed ? QStringLiteral("Result") : XlsxSheetName(QFileInfo(fileName).completeBaseName());
    // The grid's own rows from the first: its filter, edits and order, its current row untouched.
    TRecordViewRows rows(*dataSet);
    const TExcelOutcome outcome = WriteExcelFile(rows, path, sheet);
    ReportExcelLimits(outcome);
    // The workbook is saved either way: without a program to show it, the export has still
    // done its work, and the user learns where the workbook is.
    if (!Prompter().OpenUrl(QUrl::fromLocalFile(path)))
        ShowInfoMessage(QStringLiteral("ブックを保存しました: %1\n"
                                       ".xlsx ファイルを開くアプリケーションが登録されていないため、ブックは開いていません。")
                            .arg(QDir::toNativeSeparators(path)));
}

} // namespace

TDataSetExportData::TDataSetExportData(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("DataSetExportData"));
}

void TDataSetExportData::ExportToExcel(const QString& FileName, TAdoRecordView* DataSet)
{
    ExportRows(FileName, DataSet);
}

void TDataSetExportData::ExportFilteredToExcel(const QString& FileName, TAdoRecordView* DataSet)
{
    // The rows walked are the filtered view itself: they go straight into the workbook, with no
    // CSV file on the way that could take the place of one of the user's own.
    ExportRows(FileName, DataSet);
}
