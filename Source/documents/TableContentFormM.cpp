/*
 * Turns a catalog object into a query document: a six-column grid lists the object's columns, and
 * PrepareSQL rebuilds a SELECT from the grid's ticks, conditions and sort entries through the
 * statement builder. Cells are addressed by the titles below, so the titles set in CreateQueryGrid
 * and those read back must be the same strings. OpenTable fills the grid before PrepareSQL reads
 * it. The condition column's drop-down runs its own DISTINCT query on the result connection each
 * time it opens.
 */
#include "documents/TableContentFormM.h"

#include "Common/VgError.h"
#include "core/CatalogNames.h"
#include "core/MainDataM.h"
#include "documents/ExportValueText.h"
#include "documents/VgDataGrid.h"
#include "documents/uSchSQLBuilder.h"
#include "platform/ado/AdoDataSet.h"
#include "platform/ado/AdoMoneySql.h"

#include <QScopeGuard>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The grid's columns, addressed by their titles.
const QString kColumnName = QStringLiteral("列名");
const QString kOutput = QStringLiteral("出力");
const QString kCondition = QStringLiteral("条件");
const QString kSortOrder = QStringLiteral("ソート順序");
const QString kSortDirection = QStringLiteral("ソート方向");

// Editor panel height in pixels, grid row height, the join argument given to every AddCondition
// call, and the row cap of the pick-list query.
constexpr int kEditorPanelHeight = 168;
constexpr int kGridRowHeight = 18;
constexpr int kConditionsJoinedByAnd = 0;
constexpr int kPickListRows = 100;

QString DBMSName()
{
    return MainData ? MainData->DBMSName() : QString();
}

// "= value" for one value of the pick list, in the value's exact form, so that the condition
// finds the row it was picked from (a double to its last digit, a date-time with its fraction).
// Only numbers and Booleans stand bare: text is quoted whatever its column claims (SQLite keeps
// any value in any column), so that no stored text can turn into SQL. Money is the numeric it
// is, converted to money (AdoMoneySql).
QString PickListCondition(const TAdoField& field)
{
    // A null gets IS NULL, since = NULL matches no row in SQL.
    if (field.IsNull())
        return QStringLiteral("IS NULL");
    return QStringLiteral("= ")
           + AdoMoneySql::ValueSql(field.Def(), SqlFieldLiteral(field.Def(), field.ExactValue(), DBMSName()));
}

} // namespace

TTableContentForm::TTableContentForm(QWidget* owner) : TCatalogObjectForm(owner)
{
    m_sqlBuilder = new TSchSQLBuilder(this);
    m_sqlBuilder->UseGenFieldAlias = false;
    m_pickListQuery = new TAdoDataSet(this);
    m_pickListQuery->SetMaxRecords(kPickListRows);
    CreateQueryGrid();
}

TTableContentForm::~TTableContentForm()
{
    StopDeactivationWatch();
}

void TTableContentForm::CreateQueryGrid()
{
    auto* layout = new QVBoxLayout(EditorPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    m_queryGrid = new TVgDataGrid(EditorPanel());
    m_queryGrid->setObjectName(QStringLiteral("QueryGrid"));
    layout->addWidget(m_queryGrid);
    EditorResultSplitter()->setStretchFactor(0, 0);
    EditorResultSplitter()->setStretchFactor(1, 1);
    // Only the result pane grows when the window is resized; the grid starts 168 pixels high and
    // the results get the rest, at least 1.
    EditorResultSplitter()->setSizes({kEditorPanelHeight, qMax(1, height() - kEditorPanelHeight)});

    TVgDataGrid& grid = *m_queryGrid;
    // Row 0 holds the titles; the minimum of two rows keeps one data row, which PrepareSQL reads.
    grid.SetColCount(6);
    grid.SetRowCountMin(2);
    grid.SetRowCount(2);
    grid.SetDefaultRowHeight(kGridRowHeight);
    grid.SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing | goEditing | goTabs);
    grid.SetDataGridOptions({});

    struct ColumnLayout {
        const QString& caption;
        int width;
    };
    const QString none;
    const ColumnLayout layouts[] = {
        {none, 11}, {kColumnName, 130}, {kOutput, 43}, {kCondition, 190}, {kSortOrder, 64}, {kSortDirection, 64},
    };
    for (int col = 0; col < 6; ++col) {
        grid.Columns()[col]->Title()->SetCaption(layouts[col].caption);
        grid.SetColWidths(col, layouts[col].width);
    }
    // SelectCell turns editing off on read-only and boolean columns, so names cannot be typed over
    // and the output tick changes by click or space instead.
    grid.Columns()[0]->SetReadOnly(true);
    grid.Columns()[1]->SetReadOnly(true);
    grid.Columns()[2]->SetAlignment(Qt::AlignHCenter);
    grid.Columns()[2]->SetFormat(cfBoolean);
    // The placeholder gives the column its drop-down button; the real items are read each time
    // the list opens.
    const QStringList placeholder = {QStringLiteral("DUMMY")};
    grid.Columns()[3]->SetPickList(&placeholder);
    grid.Columns()[4]->SetAlignment(Qt::AlignRight);
    grid.Columns()[4]->SetFormat(cfNumber);
    const QStringList directions = {QStringLiteral("ASC"), QStringLiteral("DESC")};
    grid.Columns()[5]->SetPickList(&directions);
    grid.SetCol(1);
    grid.OnInitPickList = [this](QObject* sender, const QString& caption, int col, int row, QStringList& list) {
        QueryGridInitPickList(sender, caption, col, row, list);
    };
}

void TTableContentForm::OpenTable(const QString& schema, const QString& name)
{
    m_schemaName = schema;
    m_objectName = name;
    MainData->OpenColumns(schema, name);
    TAdoDataSet& columns = *SchemaSource();
    TAdoField* columnName = columns.FieldByName(QStringLiteral("COLUMN_NAME"));
    // Data starts at row 1, below the titles, and rows are appended from the second column on:
    // three columns fill rows 1 to 3 while RowCount goes 2, 3, 4. An object with no columns leaves
    // row 1 empty, which PrepareSQL reads as SELECT *.
    int row = 1;
    for (columns.First(); !columns.Eof(); columns.Next(), ++row) {
        if (row >= m_queryGrid->RowCount())
            m_queryGrid->AppendRow();
        m_queryGrid->SetCellText(kColumnName, row, columnName->AsString());
        m_queryGrid->SetCellAsBoolean(kOutput, row, true);
    }
    m_queryGrid->MoveCurrent(1, 1);
}

QString TTableContentForm::TableReference() const
{
    const QString qualified = QuoteCatalogObjectName(m_schemaName, m_objectName, DBMSName());
    // Any failure of the probe falls back to the bare quoted name. The probe runs on every call,
    // so it runs on each PrepareSQL and each drop-down.
    try {
        // Prepared and described only: the probe never runs.
        MainData->GetQueryFieldNames(QStringLiteral("SELECT * FROM %1 WHERE 0=1").arg(qualified));
        return qualified;
    } catch (...) {
        return QuoteCatalogName(m_objectName, DBMSName());
    }
}

QString TTableContentForm::ColumnReference(int row) const
{
    return QuoteCatalogName(m_queryGrid->GetCellText(kColumnName, row), DBMSName());
}

void TTableContentForm::PrepareSQL()
{
    TBaseQueryForm::PrepareSQL();
    TSchSQLBuilder& builder = *m_sqlBuilder;
    builder.Clear();
    builder.AddTable(TableReference(), QString());
    const TVgDataGrid& grid = *m_queryGrid;
    if (grid.RowCount() > 1) {
        // An empty first name means the object listed no columns: the query selects everything,
        // with no conditions or sorting.
        if (grid.GetCellText(kColumnName, 1).isEmpty()) {
            // The object told nothing of its columns.
            builder.AddField(QStringLiteral("*"), 0, QString());
        } else {
            // GetCellAsBoolean reads strictly and throws EVgError on a cell that is neither a
            // number nor True or False.
            for (int row = grid.FixedRows(); row < grid.RowCount(); ++row)
                if (grid.GetCellAsBoolean(kOutput, row))
                    builder.AddField(ColumnReference(row), 0, QString());
            for (int row = grid.FixedRows(); row < grid.RowCount(); ++row) {
                const QString condition = grid.GetCellText(kCondition, row);
                // The condition is appended verbatim after the quoted column name and a blank:
                // column ID with the condition = 5 gives the quoted ID, a blank and = 5.
                if (!condition.isEmpty())
                    builder.AddCondition(ColumnReference(row) + u' ' + condition, kConditionsJoinedByAnd);
            }
            AddOrderByItems();
        }
    }
    builder.Build();
    QString sql;
    for (const QString& line : builder.SQLLines())
        sql += line + QStringLiteral("\r\n");
    SetSQL(sql);
}

void TTableContentForm::AddOrderByItems()
{
    const TVgDataGrid& grid = *m_queryGrid;
    QList<TOrderItem> items;
    for (int row = grid.FixedRows(); row < grid.RowCount(); ++row) {
        // Rows without a sort position are skipped; a position that is not an integer throws
        // EVgError from GetCellAsInteger.
        if (grid.GetCellText(kSortOrder, row).isEmpty())
            continue;
        items.append({ColumnReference(row), grid.GetCellText(kSortDirection, row), grid.GetCellAsInteger(kSortOrder, row)});
    }
    // Equal positions keep the grid's order, so the same grid always gives the same statement.
    std::stable_sort(items.begin(), items.end(),
                     [](const TOrderItem& a, const TOrderItem& b) { return a.Position < b.Position; });
    // Only the exact text DESC sorts descending; any other direction, including an empty one,
    // sorts ascending. Positions A 2, B 1, C 2 give B, A, C.
    for (const TOrderItem& item : items)
        m_sqlBuilder->AddOrderBy(item.ColumnName, item.Direction == QStringLiteral("DESC"));
}

void TTableContentForm::QueryGridInitPickList(QObject*, const QString& caption, int, int row, QStringList& list)
{
    if (caption != kCondition)
        return;
    list.clear();
    TAdoDataSet& query = *m_pickListQuery;
    // The connection is set and the previous result closed before each new command text.
    query.SetConnection(MainData->ResultConn());
    query.Close();
    query.SetCommandText(QStringLiteral("SELECT DISTINCT %1 FROM %2 ORDER BY 1").arg(ColumnReference(row), TableReference()));
    // The guard closes the query on every way out, including a failed Open and the binary-column
    // throw.
    const auto closeQuery = qScopeGuard([&query] { query.Close(); });
    query.Open();
    if (!query.Active() || query.FieldCount() == 0)
        return;
    const TAdoField& field = *query.Fields(0);
    if (field.TypeClass() == TAdoFieldClass::Blob)
        throw EVgError(QStringLiteral("バイナリ型の列 %1 の値は条件に使えません").arg(field.FieldName()));
    for (query.First(); !query.Eof(); query.Next())
        list << PickListCondition(field);
}
