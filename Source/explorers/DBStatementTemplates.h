#pragma once
#include <QString>
#include <QStringList>

// The statements the database explorer writes into the editor for a table, view or procedure,
// built from names that are already written as SQL (quoted where they need it). The texts are
// the unformatted ones; the explorer formats all but the procedure call.

// Column names of a template joined by ", ".
QString TemplateColumnList(const QStringList& columns);
// ", " once fewer times than there are columns: the empty places of the VALUES list.
QString TemplateValuePlaceholders(int columnCount);
// "ID = ,  NAME = ": every column with " = " and the places between them left empty.
QString TemplateAssignments(const QStringList& columns);
// A procedure parameter as a template writes it: in double quotes (inner ones doubled) when it
// holds a blank, a control character, a comma or a double quote, else as it is.
QString TemplateParameterName(const QString& name);

QString SelectAllTemplate(const QString& object);
QString SelectTemplate(const QString& object, const QStringList& columns);
QString InsertTemplate(const QString& object, const QStringList& columns);
QString UpdateTemplate(const QString& object, const QStringList& columns);
QString DeleteTemplate(const QString& object);

// How a server is asked to run a procedure.
enum class TProcCallForm {
    Exec,        // SQL Server: EXEC name params
    Call,        // a PostgreSQL procedure: CALL name(params)
    SelectFrom,  // a PostgreSQL function: SELECT * FROM name(params)
    OdbcEscape,  // every other server: {call name(params)}
};
// The form for a server (the connection's DBMS name) and the kind the catalog reports for the
// routine (whether it is a procedure rather than a function).
TProcCallForm ProcCallFormOf(const QString& dbmsName, bool isProcedure);
// A procedure name up to its first ";" (SQL Server's group number "usp_List;1").
QString ProcNameWithoutNumber(const QString& name);
// The call of a procedure whose name is written as SQL already, with its parameters
// (TemplateParameterName each) as the places to fill. The EXEC form ends in a blank when there
// are none.
QString ExecTemplate(TProcCallForm form, const QString& procedure, const QStringList& parameters);
