#pragma once
#include "core/ProcCallForm.h"

#include <QList>
#include <QString>

// The statement that runs a stored procedure with the values the user gave: EXEC name values on
// SQL Server, CALL name(values) for a PostgreSQL procedure, and the ODBC call escape
// {call name(values)} for everything else, PostgreSQL functions included (psqlODBC runs the
// escape as a SELECT of the function). A group number reported after the name (proc;1) is left
// out.

struct TProcCallArgument {
    QString Value;           // SQL text, as the user typed it; empty leaves an empty position
    bool OutputOnly = false; // no value goes in: NULL holds its place, the escape leaves it out
};

QString ProcCallText(const QString& dbmsName, bool isProcedure, const QString& schema, const QString& name,
                     const QList<TProcCallArgument>& arguments);
