/*
 * Shows one stored procedure as a document: the constructor puts a two-column parameter and value
 * list above the result pane, OpenProcedure fills it, and PrepareSQL turns its rows into the call
 * text built by ProcCallText. OpenProcedure reads the rowset from SchemaSource after each MainData
 * open, so both opens are expected to fill that one dataset, and it looks the fields up again
 * after the second open. OpenProcedure must run before PrepareSQL, because the procedure type and
 * the per-row output flags come only from it.
 */
#include "documents/ProcContentFormM.h"

#include "core/MainDataM.h"
#include "documents/ProcCallText.h"
#include "documents/uSchSQLBuilder.h"
#include "platform/ado/AdoDataSet.h"
#include "platform/ado/AdoSchemaRowset.h"
#include "platform/grids/ValueListEditor.h"

#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Height in pixels of the upper splitter pane that holds the parameter list; the result pane gets
// the rest.
constexpr int kEditorPanelHeight = 168;
// Taken when the catalog returns no row for the procedure; any type other than kProcedureType is
// called as a function.
constexpr int kUnknownProcedureType = 1;
constexpr int kProcedureType = 2;
// Shown in the value cell of an output-only row, which is read-only, so the user types nothing
// there.
const QString kOutputMark = QStringLiteral("(出力)");

} // namespace

TProcContentForm::TProcContentForm(QWidget* owner) : TCatalogObjectForm(owner)
{
    m_sqlBuilder = new TSchSQLBuilder(this);
    m_sqlBuilder->UseGenFieldAlias = false;

    auto* layout = new QVBoxLayout(EditorPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    m_paramsListEditor = new TValueListEditor(EditorPanel());
    m_paramsListEditor->setObjectName(QStringLiteral("ParamsListEditor"));
    m_paramsListEditor->SetTitleCaptions(QStringLiteral("パラメータ"), QStringLiteral("値"));
    m_paramsListEditor->setColumnWidth(0, 150);
    m_paramsListEditor->setColumnWidth(1, 436);
    layout->addWidget(m_paramsListEditor);
    EditorResultSplitter()->setStretchFactor(0, 0);
    EditorResultSplitter()->setStretchFactor(1, 1);
    // For a form 500 pixels high the sizes are {168, 332}; qMax keeps the result pane at one pixel
    // or more when the form is 168 pixels high or less.
    EditorResultSplitter()->setSizes({kEditorPanelHeight, qMax(1, height() - kEditorPanelHeight)});
}

TProcContentForm::~TProcContentForm()
{
    StopDeactivationWatch();
}

void TProcContentForm::OpenProcedure(const QString& schema, const QString& name)
{
    m_schemaName = schema;
    m_procedureName = name;
    TAdoDataSet& rowset = *SchemaSource();
    MainData->OpenProcedures(schema, name);
    rowset.First();
    // With no catalog row the type stays unknown, and PrepareSQL then calls the procedure as a
    // function.
    m_procedureType = rowset.Eof() ? kUnknownProcedureType
                                   : int(rowset.FieldByName(QStringLiteral("PROCEDURE_TYPE"))->AsLargeInt());

    MainData->OpenProcedureParameters(schema, name);
    m_paramsListEditor->Clear();
    m_outputOnly.clear();
    // Looked up once after the parameter open; the same field objects give each row's values as
    // the loop moves the rowset.
    TAdoField* parameterType = rowset.FieldByName(QStringLiteral("PARAMETER_TYPE"));
    TAdoField* parameterName = rowset.FieldByName(QStringLiteral("PARAMETER_NAME"));
    for (rowset.First(); !rowset.Eof(); rowset.Next()) {
        const int type = int(parameterType->AsLargeInt());
        // A return value takes no argument position in the call, so it gets no row.
        if (type == AdoParamType::ReturnValue)
            continue;
        const bool outputOnly = type == AdoParamType::Output;
        const int index = m_paramsListEditor->InsertRow(parameterName->AsString(), outputOnly ? kOutputMark : QString());
        // Nothing goes into an output parameter: the server fills it.
        m_paramsListEditor->SetValueReadOnly(index, outputOnly);
        // Index i of this list matches row i of the list editor, because rows are inserted in the
        // same order and skipped rows add to neither.
        m_outputOnly << outputOnly;
    }
}

void TProcContentForm::PrepareSQL()
{
    TBaseQueryForm::PrepareSQL();
    QList<TProcCallArgument> arguments;
    for (int i = 0; i < m_paramsListEditor->Count(); ++i)
        arguments.append({m_paramsListEditor->Value(i), m_outputOnly.value(i)});
    const QString dbmsName = MainData->DBMSName();
    // Only type 2 asks for the procedure form; unknown (1) and function (3) both go to the
    // function form.
    SetSQL(ProcCallText(dbmsName, m_procedureType == kProcedureType, m_schemaName, m_procedureName, arguments));
}
