/*
 * Builds the CSV export window on the shared export window, adds the CSV options group to its
 * body, and writes a bound record view to the file named in the window. Execute binds the view and
 * shows the window modally. The execute button asks about overwriting and about running. WriteCsv
 * then passes the rows, the header tick and the quoting choice to WriteCsvFile, and the button
 * reports the outcome and closes the window.
 */
#include "documents/SaveToCsvDialogM.h"

#include "core/Prompter.h"
#include "documents/CsvOptionsGroup.h"
#include "documents/ExportProgress.h"
#include "documents/ExportRows.h"
#include "documents/FileNameEdit.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QVBoxLayout>
#include <memory>

TSaveToCsvDialog::TSaveToCsvDialog(QWidget* owner)
    : TExportWindow(owner, QStringLiteral("CSV出力"), kCsvFileFilter, QStringLiteral("csv"), QStringLiteral("保存"))
{
    setObjectName(QStringLiteral("SaveToCsvDialog"));
    Options = new TCsvOptionsGroup(this);
    Body()->addWidget(Options);
}

void TSaveToCsvDialog::SetFileName(const QString& name)
{
    FileNameEdit->SetFileName(name);
}

int TSaveToCsvDialog::Execute(TAdoRecordView* dataSet)
{
    Bind(dataSet);
    return exec();
}

TExportOutcome TSaveToCsvDialog::WriteCsv(TAdoRecordView* dataSet, bool showProgress)
{
    TRecordViewRows rows(*dataSet);
    std::unique_ptr<TExportProgress> progress;
    // The progress window exists only for interactive runs; otherwise the writer gets a null
    // pointer.
    if (showProgress)
        progress = std::make_unique<TExportProgress>(this, QStringLiteral("エクスポート実行中..."),
                                                     rows.KnownRowCount(), 10);
    return WriteCsvFile(rows, FileNameEdit->FileName(), Options->FirstLineAsSchemaCheckBox->isChecked(),
                        Options->Quoting(), progress.get());
}

void TSaveToCsvDialog::ExecuteBitBtnClick()
{
    if (QFileInfo::exists(FileNameEdit->FileName())
        && !ConfirmOkCancel(QStringLiteral("ファイルが存在します。上書きしますか？")))
        return;
    if (!ConfirmOkCancel(QStringLiteral("エクスポートを実行します。よろしいですか？")))
        return;
    const TExportOutcome outcome = WriteCsv(m_dataSource, true);
    ReportExportOutcome(outcome);
    accept();
}
