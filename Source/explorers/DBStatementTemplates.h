#pragma once
#include "core/ProcCallForm.h"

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

// The call of a procedure whose name is written as SQL already, with its parameters
// (TemplateParameterName each) as the places to fill. The EXEC form ends in a blank when there
// are none.
QString ExecTemplate(TProcCallForm form, const QString& procedure, const QStringList& parameters);
