// The database explorer's statement templates: the column and parameter lists read from the
// catalog, the six statements, and their insertion into the active query document.
#include "explorers/DatabaseExplorerFormM.h"

#include "core/CatalogNames.h"
#include "core/MainDataM.h"
#include "editor/VgSQLFmt.h"
#include "explorers/DBStatementTemplates.h"
#include "platform/ado/AdoField.h"

#include <QRegularExpression>

namespace {

// The OLE DB parameter type of a return value, which a call does not list.
constexpr int kReturnValueParameter = 4;
// The OLE DB procedure type of a procedure (as against a function).
constexpr int kProcedureType = 2;

QString ObjectAddress(const QString& schema, const QString& name)
{
    return QuoteCatalogObjectName(schema, name, MainData->DBMSName());
}

// Whether the catalog lists the routine as a procedure rather than a function.
bool IsProcedure(const QString& schema, const QString& name)
{
    MainData->OpenProcedures(schema);
    TAdoDataSet& rowset = *MainData->SchemaDataSet();
    const TAdoField* procedureName = rowset.FieldByName(QStringLiteral("PROCEDURE_NAME"));
    const TAdoField* procedureType = rowset.FieldByName(QStringLiteral("PROCEDURE_TYPE"));
    for (rowset.First(); !rowset.Eof(); rowset.Next())
        if (procedureName->AsString() == name)
            return procedureType->AsLargeInt() == kProcedureType;
    return false;
}

} // namespace

QStringList TDatabaseExplorerForm::TemplateColumns(const QString& schema, const QString& table)
{
    MainData->OpenColumns(schema, table);
    TAdoDataSet& rowset = *MainData->SchemaDataSet();
    QStringList columns;
    const TAdoField* name = rowset.FieldByName(QStringLiteral("COLUMN_NAME"));
    const QString dbmsName = MainData->DBMSName();
    for (rowset.First(); !rowset.Eof(); rowset.Next())
        columns << QuoteCatalogName(name->AsString(), dbmsName);
    return columns;
}

QString TDatabaseExplorerForm::GetColumnList(const QString& schema, const QString& table)
{
    return TemplateColumnList(TemplateColumns(schema, table));
}

QString TDatabaseExplorerForm::GetValuePlaceholders(const QString& schema, const QString& table)
{
    return TemplateValuePlaceholders(int(TemplateColumns(schema, table).size()));
}

QString TDatabaseExplorerForm::GetParameterList(const QString& schema, const QString& procedure)
{
    return TemplateColumnList(TemplateParameters(schema, procedure));
}

QStringList TDatabaseExplorerForm::TemplateParameters(const QString& schema, const QString& procedure)
{
    MainData->OpenProcedureParameters(schema, procedure);
    TAdoDataSet& rowset = *MainData->SchemaDataSet();
    QStringList parameters;
    const TAdoField* name = rowset.FieldByName(QStringLiteral("PARAMETER_NAME"));
    const TAdoField* type = rowset.FieldByName(QStringLiteral("PARAMETER_TYPE"));
    for (rowset.First(); !rowset.Eof(); rowset.Next())
        if (type->AsLargeInt() != kReturnValueParameter)
            parameters << TemplateParameterName(name->AsString());
    return parameters;
}

QString TDatabaseExplorerForm::BuildSelectAllSQL(const QString& schema, const QString& name)
{
    return FormatSQL(SelectAllTemplate(ObjectAddress(schema, name)));
}

QString TDatabaseExplorerForm::BuildSelectSQL(const QString& schema, const QString& name)
{
    return FormatSQL(SelectTemplate(ObjectAddress(schema, name), TemplateColumns(schema, name)));
}

QString TDatabaseExplorerForm::BuildInsertSQL(const QString& schema, const QString& name)
{
    return FormatSQL(InsertTemplate(ObjectAddress(schema, name), TemplateColumns(schema, name)));
}

QString TDatabaseExplorerForm::BuildUpdateSQL(const QString& schema, const QString& name)
{
    return FormatSQL(UpdateTemplate(ObjectAddress(schema, name), TemplateColumns(schema, name)));
}

QString TDatabaseExplorerForm::BuildDeleteSQL(const QString& schema, const QString& name)
{
    return FormatSQL(DeleteTemplate(ObjectAddress(schema, name)));
}

QString TDatabaseExplorerForm::BuildExecSQL(const QString& schema, const QString& name)
{
    const QString dbmsName = MainData->DBMSName();
    // Only PostgreSQL calls procedures and functions differently.
    const bool procedure = dbmsName.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) && IsProcedure(schema, name);
    // The group number after ";" is no part of the name a call gives.
    const QString address = ObjectAddress(schema, ProcNameWithoutNumber(name));
    return ExecTemplate(ProcCallFormOf(dbmsName, procedure), address, TemplateParameters(schema, name));
}

void TDatabaseExplorerForm::InsertStatement(const QString& sql)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    InsertLines(sql.split(lineBreak));
    FocusEditor();
}

void TDatabaseExplorerForm::RunTemplate(QString (TDatabaseExplorerForm::*builder)(const QString&, const QString&),
                                        bool procedure)
{
    const TDBTreeNode* node = procedure ? FocusedProcedure() : FocusedTableOrView();
    // The commands are disabled while a statement runs; a key that still reaches one waits for
    // nothing either.
    if (!node || ConnectionBusy())
        return;
    InsertStatement((this->*builder)(node->Data.SchemaName, node->Data.ObjectName));
}
