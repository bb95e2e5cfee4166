/*
 * Builds the text of one SELECT statement as separate lines in m_sqlLines, from lists that the Add
 * methods fill. Each Add method returns the new entry's index, or -1 for a blank name, and then
 * adds nothing. Build clears its output, pulls tables named in Table.Column fields into the table
 * list, and writes the SELECT, FROM, WHERE, GROUP BY and ORDER BY clauses in that order. Every
 * outcome, success included, goes through ReportStatus to the OnError callback. Clear empties
 * every list, including the WHERE list that is filled only through WhereList().
 */
#include "documents/uSchSQLBuilder.h"

namespace {

// Blanks and control characters at both ends do not make a name.
bool IsBlank(const QString& text)
{
    // Any character above the space makes the text a name, so an empty string counts as blank.
    for (QChar c : text)
        if (c.unicode() > u' ')
            return false;
    return true;
}

// Plain, case-sensitive replacement from left to right; replaced pieces are not searched again.
QString ReplaceAll(QString text, const QString& search, const QString& replacement)
{
    // QString::replace with an empty search would insert the replacement between every character,
    // so an empty search leaves the text unchanged.
    if (search.isEmpty())
        return text;
    return text.replace(search, replacement, Qt::CaseSensitive);
}

QString InDoubleQuotes(const QString& alias)
{
    // Only a missing end quote is added: Total becomes "Total", and "Total becomes "Total".
    QString quoted = alias;
    if (!quoted.startsWith(u'"'))
        quoted.prepend(u'"');
    if (!quoted.endsWith(u'"'))
        quoted.append(u'"');
    return quoted;
}

// Lower-cases ASCII letters only and keeps the first character as it was.
QString LowerAfterFirst(const QString& text)
{
    QString result = text;
    // Starts at index 1 so the first character keeps its case: ORDER_ID becomes Order_id.
    for (qsizetype i = 1; i < result.size(); ++i) {
        const char16_t c = result.at(i).unicode();
        if (c >= u'A' && c <= u'Z')
            result[i] = QChar(char16_t(c + (u'a' - u'A')));
    }
    return result;
}

QString AggregatePrefix(std::uint8_t aggregate)
{
    // The codes match TSchFieldDef::Aggregate. Any other value gives an empty prefix, and Build
    // then writes the bare expression.
    switch (aggregate) {
    case 1: return QStringLiteral("COUNT(");
    case 2: return QStringLiteral("SUM(");
    case 3: return QStringLiteral("MAX(");
    case 4: return QStringLiteral("MIN(");
    case 5: return QStringLiteral("AVG(");
    default: return {};
    }
}

QString DecorateAlias(const QString& name, std::uint8_t aggregate, TSchSimpleSQLBuilderLanguage language)
{
    // Hungarian has its own wordings; every other language value gets the English ones.
    if (language == sblaHungarian) {
        switch (aggregate) {
        case 1: return name + QStringLiteral(" (db)");
        case 2: return QStringLiteral("Összes ") + name;
        case 3: return name + QStringLiteral(" maximuma");
        case 4: return name + QStringLiteral(" minimuma");
        case 5: return name + QStringLiteral(" átlaga");
        default: return name;
        }
    }
    switch (aggregate) {
    case 1: return QStringLiteral("Count of ") + name;
    case 2: return QStringLiteral("Sum of ") + name;
    case 3: return QStringLiteral("Max of ") + name;
    case 4: return QStringLiteral("Min of ") + name;
    case 5: return QStringLiteral("Average of ") + name;
    default: return name;
    }
}

QString StatusText(TSchSimpleSQLBuilderError code, TSchSimpleSQLBuilderLanguage language)
{
    const bool hungarian = language == sblaHungarian;
    // sbecOK falls through to the "done" text after the switch.
    switch (code) {
    case sbecNoFields: return hungarian ? QStringLiteral("A mezőlista üres!") : QStringLiteral("FieldList is emty!");
    case sbecNoTables: return hungarian ? QStringLiteral("A táblalista üres!") : QStringLiteral("TableList is emty!");
    case sbecOK: break;
    }
    return hungarian ? QStringLiteral("Kész!") : QStringLiteral("Done!");
}

} // namespace

TSchSQLBuilder::TSchSQLBuilder(QObject* owner) : QObject(owner) {}

QString TSchSQLBuilder::About() const
{
    return QStringLiteral("TSchSQLBuilder 1.0");
}

int TSchSQLBuilder::AddField(const QString& name, std::uint8_t aggregate, const QString& alias)
{
    if (IsBlank(name))
        return -1;
    m_fieldList.append({name, aggregate, alias});
    return int(m_fieldList.size() - 1);
}

int TSchSQLBuilder::AddTable(const QString& name, const QString& alias)
{
    if (IsBlank(name))
        return -1;
    m_tableList.append({name, alias});
    return int(m_tableList.size() - 1);
}

int TSchSQLBuilder::AddCondition(const QString& text, int connector)
{
    if (IsBlank(text))
        return -1;
    QString line = text;
    // The first condition never gets a connector, whatever is passed. Later ones get AND for 0, OR
    // for 1, and nothing for any other value.
    if (!m_conditionList.isEmpty()) {
        if (connector == 0)
            line.prepend(QStringLiteral("AND "));
        else if (connector == 1)
            line.prepend(QStringLiteral("OR "));
    }
    m_conditionList.append(line);
    return int(m_conditionList.size() - 1);
}

int TSchSQLBuilder::AddOrderBy(const QString& name, bool descending)
{
    if (IsBlank(name))
        return -1;
    m_orderByList.append({name, descending});
    return int(m_orderByList.size() - 1);
}

void TSchSQLBuilder::Clear()
{
    m_fieldList.clear();
    m_tableList.clear();
    m_whereList.clear();
    m_conditionList.clear();
    m_orderByList.clear();
    m_sqlLines.clear();
    // m_sqlLines and m_groupByList are output; Build rebuilds both anyway.
    m_groupByList.clear();
}

int TSchSQLBuilder::IndexOfTable(const QString& name) const
{
    // The match ignores letter case, so Build's automatic adding never duplicates a table that is
    // already listed as orders or ORDERS.
    for (qsizetype i = 0; i < m_tableList.size(); ++i)
        if (m_tableList.at(i).Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString TSchSQLBuilder::ReplaceTableAliases(const QString& text) const
{
    QString result = text;
    // Only tables with a non-blank alias are rewritten, and the match is case-sensitive: with
    // Orders aliased o, Orders.Id becomes o.Id.
    for (const TSchTableDef& table : m_tableList)
        if (!IsBlank(table.Alias))
            result = ReplaceAll(result, table.Name + u'.', table.Alias + u'.');
    return result;
}

QString TSchSQLBuilder::GeneratedAlias(const TSchFieldDef& field) const
{
    QString name = field.Name;
    // Every table's prefix is stripped, aliased or not. For example, SUM on Orders.Total becomes
    // Total, then "Sum of Total", or "Összes Total" in Hungarian.
    for (const TSchTableDef& table : m_tableList)
        name = ReplaceAll(name, table.Name + u'.', QString());
    return DecorateAlias(LowerAfterFirst(name), field.Aggregate, Language);
}

QString TSchSQLBuilder::FieldAliasClause(int index) const
{
    const TSchFieldDef& field = m_fieldList.at(index);
    const bool hasAlias = !field.Alias.isEmpty();
    const bool aggregated = field.Aggregate != 0;
    // An explicit alias on an aggregated field is written even when UseFieldAlias is off, because
    // Build calls this whenever either alias flag is set.
    if (hasAlias && aggregated)
        return QStringLiteral(" AS ") + InDoubleQuotes(field.Alias);
    if (hasAlias && UseFieldAlias)
        return QStringLiteral(" AS ") + InDoubleQuotes(field.Alias);
    if (!hasAlias && aggregated && UseGenFieldAlias)
        return QStringLiteral(" AS \"") + GeneratedAlias(field) + u'"';
    return {};
}

void TSchSQLBuilder::ReportStatus(TSchSimpleSQLBuilderError code)
{
    const QString message = StatusText(code, Language);
    // Success reaches the callback too, with code sbecOK; with no callback set, nothing is
    // reported.
    if (OnError)
        OnError(this, code, message);
}

bool TSchSQLBuilder::Build()
{
    // The output is cleared before any check, so a failed build leaves SQLLines and GroupByList
    // empty.
    m_sqlLines.clear();
    m_groupByList.clear();
    if (m_fieldList.isEmpty()) {
        ReportStatus(sbecNoFields);
        return false;
    }
    // A field written as Table.Column brings its table into FROM.
    for (qsizetype i = 0; i < m_fieldList.size(); ++i) {
        const QString name = m_fieldList.at(i).Name;
        const qsizetype dot = name.indexOf(u'.');
        const QString tablePart = dot < 0 ? QString() : name.left(dot);
        if (IndexOfTable(tablePart) < 0)
            AddTable(tablePart, QString());
    }
    if (m_tableList.isEmpty()) {
        ReportStatus(sbecNoTables);
        return false;
    }
    const auto aliased = [this](const QString& text) {
        return UseTableAlias ? ReplaceTableAliases(text) : text;
    };

    m_sqlLines.append(Distinct ? QStringLiteral("SELECT DISTINCT") : QStringLiteral("SELECT"));
    const qsizetype fieldCount = m_fieldList.size();
    for (qsizetype i = 0; i < fieldCount; ++i) {
        const TSchFieldDef& field = m_fieldList.at(i);
        // Each unaggregated field is grouped on. For Orders.Id and SUM(Orders.Total), the
        // statement groups by Orders.Id.
        if (field.Aggregate == 0)
            m_groupByList.append(field.Name);
        QString expression = aliased(field.Name);
        const QString prefix = AggregatePrefix(field.Aggregate);
        if (!prefix.isEmpty())
            expression = prefix + expression + u')';
        if (UseFieldAlias || UseGenFieldAlias)
            expression += FieldAliasClause(int(i));
        if (i < fieldCount - 1)
            expression += u',';
        m_sqlLines.append(QStringLiteral("  ") + expression);
    }
    // When no field is aggregated, every field lands in the list, and it is dropped so the
    // statement has no GROUP BY.
    if (m_groupByList.size() == fieldCount)
        m_groupByList.clear();

    m_sqlLines.append(QStringLiteral("FROM"));
    const qsizetype tableCount = m_tableList.size();
    for (qsizetype i = 0; i < tableCount; ++i) {
        const TSchTableDef& table = m_tableList.at(i);
        QString expression = table.Name;
        if (UseTableAlias && !IsBlank(table.Alias))
            expression += u' ' + table.Alias;
        if (i < tableCount - 1)
            expression += u',';
        m_sqlLines.append(QStringLiteral("  ") + expression);
    }

    // When both lists hold entries, the WHERE lines are joined by AND and the conditions are
    // wrapped as AND ( … ). This keeps their own OR connectors from loosening the WHERE terms.
    const bool bothLists = !m_whereList.isEmpty() && !m_conditionList.isEmpty();
    if (!m_whereList.isEmpty() || !m_conditionList.isEmpty()) {
        m_sqlLines.append(QStringLiteral("WHERE"));
        for (qsizetype i = 0; i < m_whereList.size(); ++i)
            m_sqlLines.append((i == 0 ? QStringLiteral("  ") : QStringLiteral("  AND ")) + aliased(m_whereList.at(i)));
        if (bothLists)
            m_sqlLines.append(QStringLiteral("  AND ("));
        for (const QString& line : m_conditionList)
            m_sqlLines.append(QStringLiteral("  ") + aliased(line));
        if (bothLists)
            m_sqlLines.append(QStringLiteral("  )"));
    }

    if (!m_groupByList.isEmpty()) {
        m_sqlLines.append(QStringLiteral("GROUP BY"));
        // Group and sort names pass through the same table-alias rewriting as the field
        // expressions, so they match the aliased FROM list.
        for (qsizetype i = 0; i < m_groupByList.size(); ++i)
            m_sqlLines.append(QStringLiteral("  ") + aliased(m_groupByList.at(i))
                              + (i < m_groupByList.size() - 1 ? QStringLiteral(",") : QString()));
    }

    if (!m_orderByList.isEmpty()) {
        m_sqlLines.append(QStringLiteral("ORDER BY"));
        for (qsizetype i = 0; i < m_orderByList.size(); ++i) {
            const TSchOrderByDef& entry = m_orderByList.at(i);
            QString text = aliased(entry.Name);
            if (entry.Descending)
                text += QStringLiteral(" DESC");
            if (i < m_orderByList.size() - 1)
                text += u',';
            m_sqlLines.append(QStringLiteral("  ") + text);
        }
    }

    ReportStatus(sbecOK);
    return true;
}
