/*
 * Builds the SQL export window: the shared export window plus a field for the target table name
 * and a tick for writing column names, on by default. Execute binds a record view and shows the
 * window modally. The execute button checks the table name and asks about overwriting and running.
 * WriteInsertScript then hands the rows, file, table name, tick and server name to
 * WriteInsertScriptFile, and the button reports the outcome and closes the window.
 */
#include "documents/SaveToSQLDialogM.h"

#include "core/Prompter.h"
#include "documents/ExportProgress.h"
#include "documents/ExportRows.h"
#include "documents/FileNameEdit.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <memory>

TSaveToSqlDialog::TSaveToSqlDialog(QWidget* owner, const QString& dbmsName)
    : TExportWindow(owner, QStringLiteral("SQL出力"), kSqlFileFilter, QStringLiteral("sql"), QStringLiteral("保存")),
      m_dbmsName(dbmsName)
{
    setObjectName(QStringLiteral("SaveToSqlDialog"));
    Body()->addWidget(new QLabel(QStringLiteral("テーブル名(INSERT先)"), this));
    TableNameEdit = new QLineEdit(this);
    TableNameEdit->setObjectName(QStringLiteral("TableNameEdit"));
    Body()->addWidget(TableNameEdit);
    auto* group = new QGroupBox(QStringLiteral("オプション"), this);
    WithColumnNameCheckBox = new QCheckBox(QStringLiteral("カラム名を出力する"), group);
    WithColumnNameCheckBox->setObjectName(QStringLiteral("WithColumnNameCheckBox"));
    WithColumnNameCheckBox->setChecked(true);
    (new QVBoxLayout(group))->addWidget(WithColumnNameCheckBox);
    Body()->addWidget(group);
}

void TSaveToSqlDialog::SetFileName(const QString& name)
{
    FileNameEdit->SetFileName(name);
}

int TSaveToSqlDialog::Execute(TAdoRecordView* dataSet)
{
    Bind(dataSet);
    return exec();
}

TExportOutcome TSaveToSqlDialog::WriteInsertScript(TAdoRecordView* dataSet, bool showProgress)
{
    TRecordViewRows rows(*dataSet);
    std::unique_ptr<TExportProgress> progress;
    // Progress is shown only for interactive runs; otherwise a null pointer goes to the writer,
    // and the progress window is destroyed when the write returns.
    if (showProgress)
        progress = std::make_unique<TExportProgress>(this, QStringLiteral("エクスポート実行中..."),
                                                     rows.KnownRowCount(), 10);
    return WriteInsertScriptFile(rows, FileNameEdit->FileName(), TableNameEdit->text(),
                                 WithColumnNameCheckBox->isChecked(), m_dbmsName, progress.get());
}

void TSaveToSqlDialog::ExecuteBitBtnClick()
{
    // An empty table name stops before either prompt, so no file is touched and the window stays
    // open.
    if (TableNameEdit->text().isEmpty()) {
        ShowErrorMessage(QStringLiteral("テーブル名が入力されていません。"));
        return;
    }
    if (QFileInfo::exists(FileNameEdit->FileName())
        && !ConfirmOkCancel(QStringLiteral("ファイルが存在します。上書きしますか？")))
        return;
    if (!ConfirmOkCancel(QStringLiteral("エクスポートを実行します。よろしいですか？")))
        return;
    const TExportOutcome outcome = WriteInsertScript(m_dataSource, true);
    ReportExportOutcome(outcome);
    accept();
}
