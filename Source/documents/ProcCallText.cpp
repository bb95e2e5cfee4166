/*
 * Builds the text that calls a stored procedure or function on a given server. The call form is
 * chosen by the server's name and the routine's kind, with the SELECT-FROM form replaced by the
 * ODBC escape. An output-only argument becomes NULL in the EXEC and CALL forms but is left out of
 * the escape. For example, the arguments 1, an output and 'x' give "CALL T(1,NULL,'x')" but "{call
 * T(1,'x')}", where T is the quoted name.
 */
#include "documents/ProcCallText.h"

#include "core/CatalogNames.h"

#include <QStringList>

QString ProcCallText(const QString& dbmsName, bool isProcedure, const QString& schema, const QString& name,
                     const QList<TProcCallArgument>& arguments)
{
    TProcCallForm form = ProcCallFormOf(dbmsName, isProcedure);
    if (form == TProcCallForm::SelectFrom)
        form = TProcCallForm::OdbcEscape;
    // The number part is removed from the name before it is quoted with the schema.
    const QString target = QuoteCatalogObjectName(schema, ProcNameWithoutNumber(name), dbmsName);
    QStringList values;
    for (const TProcCallArgument& argument : arguments) {
        if (!argument.OutputOnly)
            values << argument.Value;
        else if (form != TProcCallForm::OdbcEscape)
            values << QStringLiteral("NULL");
    }
    const QString list = values.join(u',');
    switch (form) {
    case TProcCallForm::Exec:
        return QStringLiteral("EXEC ") + target + u' ' + list;
    case TProcCallForm::Call:
        return QStringLiteral("CALL ") + target + u'(' + list + u')';
    case TProcCallForm::SelectFrom:
    case TProcCallForm::OdbcEscape:
        break;
    }
    // The escape form is reached here, including every former SELECT-FROM case.
    return QStringLiteral("{call ") + target + u'(' + list + QStringLiteral(")}");
}
