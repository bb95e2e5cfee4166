#include "platform/ado/AdoUpdateTarget.h"

#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoDataSet.h"
#include "platform/ado/AdoStatementSources.h"
#include "platform/sqlparser/SqlTokenizer.h"

#include <initializer_list>

namespace {

bool IsAnyOf(QStringView word, std::initializer_list<QStringView> upperKeywords)
{
    for (QStringView keyword : upperKeywords)
        if (IsSqlKeyword(word, keyword))
            return true;
    return false;
}

// Words that are never a bare name of a column, table or alias here: they start a clause, join
// another table, or change what the rows are (DISTINCT, TOP).
bool IsReservedWord(QStringView word)
{
    return IsAnyOf(word, {u"SELECT", u"ALL", u"DISTINCT", u"TOP", u"AS", u"FROM", u"WHERE", u"GROUP", u"HAVING",
                          u"WINDOW", u"ORDER", u"LIMIT", u"OFFSET", u"FETCH", u"FOR", u"UNION", u"INTERSECT",
                          u"EXCEPT", u"MINUS", u"INTO", u"JOIN", u"NATURAL", u"CROSS", u"INNER", u"LEFT", u"RIGHT",
                          u"FULL", u"OUTER", u"ON", u"USING"});
}

// The clauses that may follow a one-table FROM clause without changing which rows the result
// holds: conditions, order, paging, row locks.
bool StartsClauseAfterFrom(QStringView word)
{
    return IsAnyOf(word, {u"WHERE", u"ORDER", u"LIMIT", u"OFFSET", u"FETCH", u"FOR"});
}

// Words that, outside parentheses, make rows that are no longer a table's rows (grouping, set
// operations) or send the result elsewhere.
bool ChangesTheRowsAfterFrom(QStringView word)
{
    return IsAnyOf(word, {u"GROUP", u"HAVING", u"WINDOW", u"UNION", u"INTERSECT", u"EXCEPT", u"MINUS", u"INTO",
                          u"SELECT"});
}

// The statement's tokens without blanks and comments, read from the front.
class TSelectTokens {
public:
    explicit TSelectTokens(const QString& sql) : m_sql(sql)
    {
        for (const TSqlToken& token : TokenizeSql(m_sql)) {
            if (!token.Closed)
                m_unfinished = true; // a string or name running to the end hides what follows
            if (!token.IsTrivia())
                m_tokens.push_back(token);
        }
    }

    bool Unfinished() const { return m_unfinished; }
    bool AtEnd() const { return m_pos >= m_tokens.size(); }
    void Skip() { ++m_pos; }
    bool AtSymbol(char16_t c) const { return !AtEnd() && m_tokens[m_pos].IsSymbol(m_sql, c); }
    bool AtWord() const { return !AtEnd() && m_tokens[m_pos].Kind == TSqlTokenKind::Word; }
    QStringView Text() const { return AtEnd() ? QStringView() : m_tokens[m_pos].TextIn(m_sql); }
    bool AtKeyword(QStringView upperKeyword) const { return AtWord() && IsSqlKeyword(Text(), upperKeyword); }
    bool TakeKeyword(QStringView upperKeyword)
    {
        if (!AtKeyword(upperKeyword))
            return false;
        Skip();
        return true;
    }
    // A quoted name, or a bare one that is no keyword of the clauses and no number.
    bool AtName() const
    {
        if (AtEnd())
            return false;
        if (m_tokens[m_pos].Kind == TSqlTokenKind::QuotedName)
            return true;
        return AtWord() && !Text().front().isDigit() && !IsReservedWord(Text());
    }
    TAdoSelectShape::TName TakeName()
    {
        const bool quoted = m_tokens[m_pos].Kind == TSqlTokenKind::QuotedName;
        const QStringView text = Text();
        Skip();
        return {quoted ? SqlUnquotedName(text) : text.toString(), quoted};
    }

private:
    QString m_sql;
    std::vector<TSqlToken> m_tokens;
    size_t m_pos = 0;
    bool m_unfinished = false;
};

// A dotted name of one to three parts; with allowStar, a final "*" instead of a name (star set).
QList<TAdoSelectShape::TName> ReadDotted(TSelectTokens& t, bool allowStar, bool& star)
{
    QList<TAdoSelectShape::TName> parts;
    star = false;
    for (;;) {
        if (allowStar && t.AtSymbol(u'*')) {
            star = true;
            t.Skip();
            return parts;
        }
        if (!t.AtName() || parts.size() == 3)
            return {};
        parts << t.TakeName();
        if (!t.AtSymbol(u'.'))
            return parts;
        t.Skip();
    }
}

// An optional "[AS] alias"; false when AS stands without a name after it.
bool ReadAlias(TSelectTokens& t, TAdoSelectShape::TName* alias)
{
    const bool as = t.TakeKeyword(u"AS");
    if (!t.AtName())
        return !as;
    const TAdoSelectShape::TName name = t.TakeName();
    if (alias)
        *alias = name;
    return true;
}

// What follows the one-table FROM clause: only clauses that keep the table's rows as they are.
// Parentheses hold sub-queries and calls, whose commas and keywords are their own.
bool KeepsTheTableRows(TSelectTokens& t)
{
    if (!t.AtEnd() && !t.AtSymbol(u';') && !(t.AtWord() && StartsClauseAfterFrom(t.Text())))
        return false; // a second table (a comma, a join), a call, a column list ...
    int depth = 0;
    for (; !t.AtEnd(); t.Skip()) {
        if (t.AtSymbol(u'(')) {
            ++depth;
        } else if (t.AtSymbol(u')')) {
            if (--depth < 0)
                return false;
        } else if (t.AtSymbol(u';')) {
            while (t.AtSymbol(u';'))
                t.Skip();
            return t.AtEnd() && depth == 0; // a second statement is not this result
        } else if (depth == 0 && t.AtWord() && ChangesTheRowsAfterFrom(t.Text())) {
            return false;
        }
    }
    return depth == 0;
}

bool SameName(const TAdoSelectShape::TName& a, const TAdoSelectShape::TName& b)
{
    return a.Text.compare(b.Text, Qt::CaseInsensitive) == 0;
}

bool IsRowidName(const QString& name)
{
    return name.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("oid"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("_rowid_"), Qt::CaseInsensitive) == 0;
}

struct TTableColumns {
    QString Schema;
    QString Table;
    QStringList Columns;    // in table order
    QStringList KeyColumns; // primary key, in key order
};

// Runs a catalog query (PRAGMA, information_schema) on the connection; its rows by position.
std::vector<QStringList> ReadRows(TAdoConnection& connection, const QString& sql,
                                  TAdoDataSet::TStatementSource source, const QList<int>& columns)
{
    TAdoDataSet dataSet;
    dataSet.SetConnection(&connection);
    dataSet.SetCommandText(sql);
    if (source)
        dataSet.SetStatementSource(std::move(source));
    dataSet.Open();
    std::vector<QStringList> rows;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        QStringList row;
        for (int column : columns)
            row << (column < dataSet.FieldCount() ? dataSet.Fields(column)->AsString() : QString());
        rows.push_back(row);
    }
    dataSet.Close();
    return rows;
}

QString QuoteSqliteText(const QString& text)
{
    QString escaped = text;
    escaped.replace(u'\'', QStringLiteral("''"));
    return u'\'' + escaped + u'\'';
}

std::optional<TTableColumns> SqliteTable(TAdoConnection& connection, const QString& schema, const QString& table)
{
    const QString prefix = schema.isEmpty() ? QString() : AdoQuoteName(schema) + u'.';
    // The table-valued form takes the schema as an argument ("main".PRAGMA is no statement).
    QVariantList tableAndSchema{table};
    if (!schema.isEmpty())
        tableAndSchema << schema;
    const auto rows = ReadRows(connection,
                               schema.isEmpty() ? QStringLiteral("SELECT name, pk FROM pragma_table_info(?)")
                                                : QStringLiteral("SELECT name, pk FROM pragma_table_info(?, ?)"),
                               AdoStatementSources::WithParameters(tableAndSchema), {0, 1});
    if (rows.empty())
        return std::nullopt;
    TTableColumns result{schema, table, {}, {}};
    std::vector<std::pair<int, QString>> keys;
    for (const QStringList& row : rows) {
        result.Columns << row[0];
        if (row[1].toInt() > 0)
            keys.emplace_back(row[1].toInt(), row[0]);
    }
    std::sort(keys.begin(), keys.end());
    for (const auto& key : keys)
        result.KeyColumns << key.second;
    // A view answers table_info as well, but has no rows of its own to change.
    const auto kinds = ReadRows(connection,
                                QStringLiteral("SELECT type FROM %1sqlite_master WHERE name = %2 COLLATE NOCASE")
                                    .arg(prefix, QuoteSqliteText(table)),
                                {}, {0});
    if (kinds.empty() || kinds.front()[0].compare(QLatin1String("table"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return result;
}

std::optional<TTableColumns> InformationSchemaTable(TAdoConnection& connection, const QString& schema,
                                                   const QString& table)
{
    QString sql = QStringLiteral("SELECT table_schema, column_name FROM information_schema.columns WHERE table_name = ?");
    QVariantList parameters{table};
    if (!schema.isEmpty()) {
        sql += QStringLiteral(" AND table_schema = ?");
        parameters << schema;
    }
    sql += QStringLiteral(" ORDER BY table_schema, ordinal_position");
    const auto rows = ReadRows(connection, sql, AdoStatementSources::WithParameters(parameters), {0, 1});
    TTableColumns result;
    for (const QStringList& row : rows) {
        if (result.Columns.isEmpty())
            result.Schema = row[0];
        else if (row[0] != result.Schema)
            return std::nullopt; // the same name in two schemas: which one the statement reads is unknown
        result.Columns << row[1];
    }
    if (result.Columns.isEmpty())
        return std::nullopt;
    result.Table = table;
    const auto keys = ReadRows(
        connection,
        QStringLiteral("SELECT k.column_name FROM information_schema.table_constraints c "
                       "JOIN information_schema.key_column_usage k ON k.constraint_schema = c.constraint_schema "
                       "AND k.constraint_name = c.constraint_name AND k.table_name = c.table_name "
                       "WHERE c.constraint_type = 'PRIMARY KEY' AND c.table_schema = ? AND c.table_name = ? "
                       "ORDER BY k.ordinal_position"),
        AdoStatementSources::WithParameters({result.Schema, table}), {0});
    for (const QStringList& row : keys)
        result.KeyColumns << row[0];
    return result;
}

// The catalog's table for a name as the statement wrote it: a quoted name is exact; a bare
// one is tried as written, then folded as servers fold it.
std::optional<TTableColumns> FindTable(TAdoConnection& connection, bool sqlite, const TAdoSelectShape& shape)
{
    auto spellings = [](const TAdoSelectShape::TName& name) {
        QStringList list{name.Text};
        if (!name.Quoted && !name.Text.isEmpty()) {
            if (name.Text.toLower() != name.Text)
                list << name.Text.toLower();
            if (name.Text.toUpper() != name.Text)
                list << name.Text.toUpper();
        }
        return list;
    };
    const QStringList schemas = shape.Schema.Text.isEmpty() ? QStringList{QString()} : spellings(shape.Schema);
    for (const QString& schema : schemas)
        for (const QString& table : spellings(shape.Table)) {
            auto found = sqlite ? SqliteTable(connection, schema, table) : InformationSchemaTable(connection, schema, table);
            if (found)
                return found;
            if (sqlite)
                break; // SQLite ignores the case of names
        }
    return std::nullopt;
}

} // namespace

QString AdoQuoteName(const QString& name)
{
    QString escaped = name;
    escaped.replace(u'"', QStringLiteral("\"\""));
    return u'"' + escaped + u'"';
}

std::optional<TAdoSelectShape> AdoParseSelectShape(const QString& sql)
{
    TSelectTokens t(sql);
    if (t.Unfinished() || !t.TakeKeyword(u"SELECT"))
        return std::nullopt;
    t.TakeKeyword(u"ALL");
    TAdoSelectShape shape;
    QList<QList<TAdoSelectShape::TName>> qualifiers;
    for (;;) {
        bool star = false;
        QList<TAdoSelectShape::TName> parts = ReadDotted(t, true, star);
        if (!star && parts.isEmpty())
            return std::nullopt;
        TAdoSelectShape::TItem item;
        item.Star = star;
        if (!star) {
            item.Column = parts.takeLast();
            if (!ReadAlias(t, nullptr)) // an alias names the field; the column stays the same
                return std::nullopt;
        }
        shape.Items << item;
        qualifiers << parts;
        if (!t.AtSymbol(u','))
            break;
        t.Skip();
    }
    if (!t.TakeKeyword(u"FROM"))
        return std::nullopt;
    bool star = false;
    QList<TAdoSelectShape::TName> table = ReadDotted(t, false, star);
    if (table.isEmpty())
        return std::nullopt;
    shape.Table = table.takeLast();
    if (!table.isEmpty())
        shape.Schema = table.takeLast();
    TAdoSelectShape::TName alias;
    if (!ReadAlias(t, &alias) || !KeepsTheTableRows(t))
        return std::nullopt;
    // A qualified column must name the table read (or its alias).
    for (const auto& parts : qualifiers) {
        if (parts.isEmpty())
            continue;
        const auto& owner = parts.last();
        if (!(SameName(owner, shape.Table) || (!alias.Text.isEmpty() && SameName(owner, alias))))
            return std::nullopt;
    }
    return shape;
}

std::optional<TAdoUpdateTarget> AdoResolveUpdateTarget(TAdoConnection& connection, const QString& sql,
                                                       const std::vector<TAdoFieldDef>& fields)
{
    const auto shape = AdoParseSelectShape(sql);
    if (!shape || fields.empty() || !connection.Connected())
        return std::nullopt;
    const QString dbms = connection.Property(QStringLiteral("DBMS Name"));
    const bool sqliteDbms = dbms.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
    // SQLite has its own catalog (PRAGMA); the other servers answer the standard views.
    const auto table = FindTable(connection, sqliteDbms, *shape);
    if (!table)
        return std::nullopt;

    auto tableColumn = [&](const QString& name) -> QString {
        for (const QString& column : table->Columns)
            if (column.compare(name, Qt::CaseInsensitive) == 0)
                return column;
        return QString();
    };
    TAdoUpdateTarget target;
    target.Schema = table->Schema;
    target.Table = table->Table;
    int rowidField = -1;
    for (const auto& item : shape->Items) {
        if (item.Star) {
            target.Columns << table->Columns;
            continue;
        }
        QString column = tableColumn(item.Column.Text);
        if (column.isEmpty() && sqliteDbms && IsRowidName(item.Column.Text)) {
            rowidField = int(target.Columns.size());
            column = item.Column.Text;
        }
        if (column.isEmpty())
            return std::nullopt;
        target.Columns << column;
    }
    if (target.Columns.size() != qsizetype(fields.size()))
        return std::nullopt;
    for (const QString& key : table->KeyColumns) {
        const int field = int(target.Columns.indexOf(key));
        if (field < 0)
            return std::nullopt; // the key is not in the result: rows cannot be told apart
        target.KeyFields << field;
    }
    if (target.KeyFields.isEmpty() && rowidField >= 0)
        target.KeyFields << rowidField;
    if (target.KeyFields.isEmpty())
        return std::nullopt;
    target.BooleansAsText = !sqliteDbms;
    target.NaNBecomesNull = sqliteDbms;
    target.ReadBack = sqliteDbms ? TAdoReadBack::SelectByKeyOrRowid
                      : dbms.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0 ? TAdoReadBack::Returning
                                                                                             : TAdoReadBack::SelectByKey;
    return target;
}
