/*
 * Picks the call syntax from case-insensitive substrings of the DBMS name, with SQL Server tested
 * first, and strips a procedure's group number.
 */
#include "core/ProcCallForm.h"

TProcCallForm ProcCallFormOf(const QString& dbmsName, bool isProcedure)
{
    if (dbmsName.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive))
        return TProcCallForm::Exec;
    if (dbmsName.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive))
        return isProcedure ? TProcCallForm::Call : TProcCallForm::SelectFrom;
    return TProcCallForm::OdbcEscape;
}

QString ProcNameWithoutNumber(const QString& name)
{
    // Without ";", indexOf gives -1 and the whole name returns; "usp_List;1" gives "usp_List".
    const qsizetype semicolon = name.indexOf(u';');
    return semicolon < 0 ? name : name.left(semicolon);
}
