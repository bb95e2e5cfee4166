#include "documents/ExportToCsvFormM.h"

#include "Common/VgError.h"
#include "Common/VgFormat.h"
#include "core/AppOption.h"
#include "core/CatalogNames.h"
#include "core/Prompter.h"
#include "documents/CsvOptionsGroup.h"
#include "documents/ExportFileName.h"
#include "documents/ExportProgress.h"
#include "documents/ExportRows.h"
#include "documents/FileNameEdit.h"
#include "platform/ado/AdoDataSet.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <memory>

namespace {

// Rows a fetch step of the table export reads, at most (long rows make it fewer, see
// TAdoDataSet::SetFetchAhead). Long steps let the driver fetch in long arrays, which costs it
// less per row, and hand fewer steps over between the threads.
constexpr int kTableFetchRows = 4096;

} // namespace

TExportToCsvForm::TExportToCsvForm(QWidget* owner, TAdoConnection* connection, const QString& dbmsName)
    : TExportWindow(owner, QString(), kCsvFileFilter, QStringLiteral("csv"), QStringLiteral("実行")),
      m_connection(connection), m_dbmsName(dbmsName)
{
    setObjectName(QStringLiteral("ExportToCsvForm"));
    Body()->addWidget(new QLabel(QStringLiteral("フィルター式(Where句)"), this));
    FilterEdit = new QLineEdit(this);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    Body()->addWidget(FilterEdit);
    Options = new TCsvOptionsGroup(this);
    Body()->addWidget(Options);
}

void TExportToCsvForm::Prepare(const QString& schema, const QString& table)
{
    m_schema = schema;
    m_table = table;
    // The table's name may hold anything ("../x"): the proposal always lands in the folder.
    FileNameEdit->SetFileName(ExportFileName(ApplicationOption.DefaultProjectPath, table + QStringLiteral(".csv"),
                                             QStringLiteral(".csv")));
    setWindowTitle(VgFormat(QStringLiteral("%s データのエクスポート"), {table}));
}

int TExportToCsvForm::Execute(const QString& schema, const QString& table)
{
    Prepare(schema, table);
    return exec();
}

qint64 TExportToCsvForm::CountRows(const QString& from) const
{
    try {
        TAdoDataSet count;
        count.SetConnection(m_connection);
        count.SetCommandText(QStringLiteral("SELECT COUNT(*) FROM ") + from);
        count.Open();
        return count.Fields(0)->AsLargeInt();
    } catch (const EVgError&) {
        return -1; // the progress then shows a busy bar
    }
}

TExportOutcome TExportToCsvForm::ExportTable(const QString& schema, const QString& table, bool showProgress)
{
    Q_ASSERT(m_connection);
    const QString filter = FilterEdit->text();
    QString from = QuoteCatalogObjectName(schema, table, m_dbmsName);
    if (!filter.trimmed().isEmpty())
        from += QStringLiteral(" WHERE ") + filter;
    // The count first, so that the table's cursor is the only statement left open.
    const qint64 total = showProgress ? CountRows(from) : -1;
    TAdoDataSet query;
    query.SetConnection(m_connection);
    query.SetCursorLocation(TAdoCursorLocation::Server);
    query.SetCursorType(TAdoCursorType::ForwardOnly);
    query.SetBackgroundFetchSize(kTableFetchRows);
    query.SetFetchAhead(true);
    query.SetCommandTimeout(ApplicationOption.QueryTimeout);
    query.SetCommandText(QStringLiteral("SELECT * FROM ") + from);
    // A bad filter or a missing table fails here, before any file exists.
    query.Open();
    if (!query.Active())
        throw EVgError(QStringLiteral("結果セットが返されませんでした。"));
    TDataSetRows rows(query, total);
    std::unique_ptr<TExportProgress> progress;
    if (showProgress)
        progress = std::make_unique<TExportProgress>(this, QStringLiteral("エクスポート実行中..."),
                                                     rows.KnownRowCount(), 1);
    return WriteCsvFile(rows, FileNameEdit->FileName(), Options->FirstLineAsSchemaCheckBox->isChecked(),
                        Options->Quoting(), progress.get());
}

void TExportToCsvForm::ExecuteBitBtnClick()
{
    if (!ConfirmOkCancel(QStringLiteral("エクスポートを実行します。よろしいですか？")))
        return;
    const TExportOutcome outcome = ExportTable(m_schema, m_table, true);
    ReportExportOutcome(outcome);
    reject(); // the modal result stays "none"
}
