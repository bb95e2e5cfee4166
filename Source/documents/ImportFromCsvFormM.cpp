/*
 * Dialog that imports a CSV file into one table, built on TExportWindow with an open-file dialog.
 * Prepare stores the schema and table, sets the caption and fills MappingList with the table's
 * columns. LoadCsvColumns fills CsvListBox from the file, and the user pairs entries with
 * AttachColumn and DetachColumn. ExecuteBitBtnClick asks for confirmation, passes the options and
 * the mapping through ImportCsv to TCsvTableImport, reports the outcome and closes. Prepare, or
 * Execute which calls it, must run before ExecuteBitBtnClick, because the import reads m_schema
 * and m_table.
 */
#include "documents/ImportFromCsvFormM.h"

#include "Common/VgFormat.h"
#include "core/Prompter.h"
#include "documents/ExportProgress.h"
#include "platform/ado/AdoDataSet.h"
#include "platform/ado/AdoSchema.h"
#include "platform/csv/CsvReader.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

namespace {

QCheckBox* OptionBox(QWidget* parent, const char* name, const QString& text)
{
    auto* check = new QCheckBox(text, parent);
    check->setObjectName(QLatin1String(name));
    return check;
}

} // namespace

// The caption is left empty here, since Prepare sets it from the table name.
TImportFromCsvForm::TImportFromCsvForm(QWidget* owner, TAdoConnection* connection, const QString& dbmsName)
    : TExportWindow(owner, QString(), kCsvFileFilter, QStringLiteral("csv"), QStringLiteral("実行"),
                    TFileNameEdit::TDialogKind::Open),
      m_connection(connection), m_dbmsName(dbmsName)
{
    setObjectName(QStringLiteral("ImportFromCsvForm"));
    GetColumnsButton = new QPushButton(QStringLiteral("ファイルからカラム名を取得"), this);
    GetColumnsButton->setObjectName(QStringLiteral("GetColumnsButton"));
    auto* getRow = new QHBoxLayout;
    getRow->addStretch(1);
    getRow->addWidget(GetColumnsButton);
    Body()->addLayout(getRow);

    Body()->addWidget(new QLabel(QStringLiteral("項目のマッピング"), this));
    // Column 0 holds the table's column name and column 1 the CSV column or text mapped to it.
    MappingList = new QTableWidget(0, 2, this);
    MappingList->setObjectName(QStringLiteral("MappingList"));
    MappingList->setHorizontalHeaderLabels({QStringLiteral("DB項目名"), QStringLiteral("CSV項目名")});
    MappingList->horizontalHeader()->setStretchLastSection(true);
    MappingList->verticalHeader()->hide();
    MappingList->setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click clears a row, so values are edited by typing or a second click.
    MappingList->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                 | QAbstractItemView::SelectedClicked);
    AttachButton = new QPushButton(QStringLiteral("<"), this);
    AttachButton->setObjectName(QStringLiteral("AttachButton"));
    DetachButton = new QPushButton(QStringLiteral(">"), this);
    DetachButton->setObjectName(QStringLiteral("DetachButton"));
    CsvListBox = new QListWidget(this);
    CsvListBox->setObjectName(QStringLiteral("CsvListBox"));
    auto* mapping = new QHBoxLayout;
    mapping->addWidget(MappingList, 3);
    auto* arrows = new QVBoxLayout;
    arrows->addStretch(1);
    arrows->addWidget(AttachButton);
    arrows->addWidget(DetachButton);
    arrows->addStretch(1);
    mapping->addLayout(arrows);
    mapping->addWidget(CsvListBox, 2);
    Body()->addLayout(mapping, 1);

    auto* options = new QGroupBox(QStringLiteral("オプション"), this);
    FirstLineAsSchemaCheckBox = OptionBox(options, "FirstLineAsSchemaCheckBox", QStringLiteral("先頭行をカラム名として使用する"));
    IgnoreErrorsCheckBox = OptionBox(options, "IgnoreErrorsCheckBox", QStringLiteral("エラーを無視して続行する"));
    DeleteRowsCheckBox = OptionBox(options, "DeleteRowsCheckBox", QStringLiteral("テーブルのデータを削除する"));
    auto* optionLayout = new QVBoxLayout(options);
    for (QCheckBox* check : {FirstLineAsSchemaCheckBox, IgnoreErrorsCheckBox, DeleteRowsCheckBox})
        optionLayout->addWidget(check);
    Body()->addWidget(options);
    resize(560, 480);

    // The loader reads the file name at the moment it is called. It reruns on a browse, on the
    // button and on a toggle of the first-line option, so the list follows the option's current
    // state.
    const auto loadColumns = [this] { LoadCsvColumns(FileNameEdit->FileName()); };
    connect(FileNameEdit, &TFileNameEdit::FileChosen, this, loadColumns);
    connect(GetColumnsButton, &QPushButton::clicked, this, loadColumns);
    // clicked fires only for a toggle by the user, not for setChecked.
    connect(FirstLineAsSchemaCheckBox, &QCheckBox::clicked, this, loadColumns);
    connect(AttachButton, &QPushButton::clicked, this, &TImportFromCsvForm::AttachColumn);
    connect(DetachButton, &QPushButton::clicked, this, &TImportFromCsvForm::DetachColumn);
    connect(CsvListBox, &QListWidget::itemDoubleClicked, this, &TImportFromCsvForm::AttachColumn);
    connect(MappingList, &QTableWidget::cellDoubleClicked, this, &TImportFromCsvForm::DetachColumn);
}

void TImportFromCsvForm::Prepare(const QString& schema, const QString& table)
{
    m_schema = schema;
    m_table = table;
    // The table name goes into the caption through VgFormat's %s.
    setWindowTitle(VgFormat(QStringLiteral("%s データのインポート"), {table}));
    LoadTableColumns(schema, table);
}

int TImportFromCsvForm::Execute(const QString& schema, const QString& table)
{
    Prepare(schema, table);
    return exec();
}

void TImportFromCsvForm::LoadTableColumns(const QString& schema, const QString& table)
{
    MappingList->setRowCount(0);
    TAdoDataSet columns;
    // The empty first restriction leaves the catalog open, and the columns are ordered by
    // ORDINAL_POSITION.
    AdoOpenSchema(*m_connection, TAdoSchema::Columns, {QVariant(), schema, table}, columns,
                  {QStringLiteral("ORDINAL_POSITION")});
    TAdoField* name = columns.FieldByName(QStringLiteral("COLUMN_NAME"));
    for (columns.First(); !columns.Eof(); columns.Next()) {
        const int row = MappingList->rowCount();
        MappingList->insertRow(row);
        auto* nameItem = new QTableWidgetItem(name->AsString());
        // Only the name cell is made read-only, so the value cell beside it stays editable.
        nameItem->setFlags(nameItem->flags() & ~Qt::ItemIsEditable);
        MappingList->setItem(row, 0, nameItem);
        // An empty item is placed in every value cell, so AttachColumn, DetachColumn and
        // MappingRows can call item(row, 1) without finding it missing.
        MappingList->setItem(row, 1, new QTableWidgetItem(QString()));
    }
    // The first value cell becomes current, so the first attach fills row 0.
    if (MappingList->rowCount() > 0)
        MappingList->setCurrentCell(0, 1);
}

void TImportFromCsvForm::LoadCsvColumns(const QString& fileName)
{
    // A missing path, or one naming a folder, leaves the list as it was.
    if (!QFileInfo(fileName).isFile())
        return;
    const QStringList names = CsvColumnNames(fileName, FirstLineAsSchemaCheckBox->isChecked());
    // An empty result from the reader also keeps the previous list rather than clearing it.
    if (names.isEmpty())
        return;
    CsvListBox->clear();
    CsvListBox->addItems(names);
}

void TImportFromCsvForm::AttachColumn()
{
    QListWidgetItem* selected = CsvListBox->currentItem();
    const int row = MappingList->currentRow();
    // A current item is not enough on its own: it must also be selected, and a mapping row must be
    // current.
    if (!selected || !selected->isSelected() || row < 0)
        return;
    MappingList->item(row, 1)->setText(selected->text());
    // The current row moves down, so repeated attaches fill rows in order. On the last of three
    // rows it stays at row 2.
    if (row + 1 < MappingList->rowCount())
        MappingList->setCurrentCell(row + 1, 1);
}

void TImportFromCsvForm::DetachColumn()
{
    const int row = MappingList->currentRow();
    // Only the value is cleared; the table column's row stays.
    if (row >= 0)
        MappingList->item(row, 1)->setText(QString());
}

TCsvMapping TImportFromCsvForm::MappingRows() const
{
    TCsvMapping rows;
    for (int row = 0; row < MappingList->rowCount(); ++row)
        rows.append({MappingList->item(row, 0)->text(), MappingList->item(row, 1)->text()});
    return rows;
}

TCsvImportOutcome TImportFromCsvForm::ImportCsv(const QString& schema, const QString& table, bool deleteRows,
                                                bool ignoreErrors, bool firstLineAsSchema,
                                                const std::optional<TCsvMapping>& mapping, const QString& fileName)
{
    TCsvImportRequest request;
    request.Schema = schema;
    request.Table = table;
    request.FileName = fileName;
    request.DeleteRows = deleteRows;
    request.IgnoreErrors = ignoreErrors;
    request.FirstLineAsSchema = firstLineAsSchema;
    request.Mapping = mapping;
    // The progress window is passed to Run, which drives it while the rows go in.
    TExportProgress progress(this, QStringLiteral("インポート実行中..."), -1, 1, QStringLiteral("%d行目を入力中..."));
    // A new import object is made for each call, over the dialog's connection and server name.
    return TCsvTableImport(*m_connection, m_dbmsName).Run(request, &progress);
}

void TImportFromCsvForm::ExecuteBitBtnClick()
{
    // Choosing cancel here leaves the dialog open with its settings.
    if (!ConfirmOkCancel(QStringLiteral("インポートを実行します。よろしいですか？")))
        return;
    const TCsvImportOutcome outcome =
        ImportCsv(m_schema, m_table, DeleteRowsCheckBox->isChecked(), IgnoreErrorsCheckBox->isChecked(),
                  FirstLineAsSchemaCheckBox->isChecked(), UsedCsvMapping(MappingRows()), FileNameEdit->FileName());
    ReportImportOutcome(outcome);
    // The dialog closes after every run, whatever the outcome was.
    reject(); // the modal result stays "none"
}
