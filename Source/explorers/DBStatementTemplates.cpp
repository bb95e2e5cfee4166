/*
 * Builds the SQL text templates the database explorer inserts into the editor, by plain string
 * joining. Names passed in are used as they are, and only TemplateParameterName adds quoting.
 */
#include "explorers/DBStatementTemplates.h"

namespace {

const QString kListSeparator = QStringLiteral(", ");

bool NeedsParameterQuotes(const QString& name)
{
    for (const QChar c : name)
        if (c == u' ' || c == u',' || c == u'"' || c.category() == QChar::Other_Control)
            return true;
    return false;
}

} // namespace

QString TemplateColumnList(const QStringList& columns)
{
    return columns.join(kListSeparator);
}

QString TemplateValuePlaceholders(int columnCount)
{
    // Three columns give ", , " (two separators), so InsertTemplate("T", {A, B, C}) yields "INSERT
    // INTO T(A, B, C) VALUES (, , )"; one column or none gives an empty list.
    return columnCount > 1 ? kListSeparator.repeated(columnCount - 1) : QString();
}

QString TemplateAssignments(const QStringList& columns)
{
    return columns.join(QStringLiteral(" = ,  ")) + QStringLiteral(" = ");
}

QString TemplateParameterName(const QString& name)
{
    if (!NeedsParameterQuotes(name))
        return name;
    QString inner = name;
    // Inner quotes are doubled before the outer ones are added: a"b c becomes "a""b c".
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

QString SelectAllTemplate(const QString& object)
{
    return QStringLiteral("SELECT * FROM ") + object;
}

QString SelectTemplate(const QString& object, const QStringList& columns)
{
    // The multi-argument arg() fills %1 and %2 in one pass, so a % inside a column or object name
    // is not substituted again.
    return QStringLiteral("SELECT %1 FROM %2").arg(TemplateColumnList(columns), object);
}

QString InsertTemplate(const QString& object, const QStringList& columns)
{
    return QStringLiteral("INSERT INTO %1(%2) VALUES (%3)")
        .arg(object, TemplateColumnList(columns), TemplateValuePlaceholders(int(columns.size())));
}

QString UpdateTemplate(const QString& object, const QStringList& columns)
{
    return QStringLiteral("UPDATE %1 SET %2").arg(object, TemplateAssignments(columns));
}

QString DeleteTemplate(const QString& object)
{
    return QStringLiteral("DELETE FROM ") + object;
}

QString ExecTemplate(TProcCallForm form, const QString& procedure, const QStringList& parameters)
{
    const QString list = TemplateColumnList(parameters);
    switch (form) {
    case TProcCallForm::Exec:
        return QStringLiteral("EXEC %1 %2").arg(procedure, list);
    case TProcCallForm::Call:
        return QStringLiteral("CALL %1(%2)").arg(procedure, list);
    case TProcCallForm::SelectFrom:
        return QStringLiteral("SELECT * FROM %1(%2)").arg(procedure, list);
    case TProcCallForm::OdbcEscape:
        break;
    }
    // OdbcEscape breaks out of the switch to this return, which also serves any value the cases do
    // not name.
    return QStringLiteral("{call %1(%2)}").arg(procedure, list);
}
