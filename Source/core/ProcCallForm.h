#pragma once
#include <QString>

// How a server is asked to run a stored procedure, for the statements Quillet writes (the
// procedure window's call, the database explorer's template).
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
