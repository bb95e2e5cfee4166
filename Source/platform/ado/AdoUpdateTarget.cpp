#include "platform/ado/AdoUpdateTarget.h"

#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoDataSet.h"
#include "platform/ado/AdoStatementSources.h"

namespace {

struct TSqlToken {
    enum class TKind { Word, Quoted, String, Number, Symbol, End } Kind = TKind::End;
    QString Text; // a quoted name without its quotes
};

std::vector<TSqlToken> TokenizeSql(const QString& sql)
{
    std::vector<TSqlToken> tokens;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? u']' : c;
            TSqlToken token;
            token.Kind = c == u'\'' ? TSqlToken::TKind::String : TSqlToken::TKind::Quoted;
            ++i;
            while (i < n) {
                if (sql[i] == close) {
                    if (i + 1 < n && sql[i + 1] == close) {
                        token.Text += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                token.Text += sql[i++];
            }
            tokens.push_back(token);
        } else if (c.isLetter() || c == u'_') {
            TSqlToken token{TSqlToken::TKind::Word, {}};
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == u'_' || sql[i] == u'$'))
                token.Text += sql[i++];
            tokens.push_back(token);
        } else if (c.isDigit()) {
            TSqlToken token{TSqlToken::TKind::Number, {}};
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == u'.'))
                token.Text += sql[i++];
            tokens.push_back(token);
        } else {
            tokens.push_back({TSqlToken::TKind::Symbol, QString(c)});
            ++i;
        }
    }
    while (!tokens.empty() && tokens.back().Kind == TSqlToken::TKind::Symbol && tokens.back().Text == u";")
        tokens.pop_back();
    tokens.push_back({});
    return tokens;
}

bool Is(const TSqlToken& token, const char* word)
{
    return token.Kind == TSqlToken::TKind::Word && token.Text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool IsSymbol(const TSqlToken& token, const char* symbol)
{
    return token.Kind == TSqlToken::TKind::Symbol && token.Text == QLatin1String(symbol);
}

bool IsName(const TSqlToken& token)
{
    return token.Kind == TSqlToken::TKind::Word || token.Kind == TSqlToken::TKind::Quoted;
}

TAdoSelectShape::TName NameOf(const TSqlToken& token)
{
    return {token.Text, token.Kind == TSqlToken::TKind::Quoted};
}

// A dotted name: up to three parts.
QList<TAdoSelectShape::TName> ReadDotted(const std::vector<TSqlToken>& t, size_t& i, bool allowStar, bool& star)
{
    QList<TAdoSelectShape::TName> parts;
    star = false;
    for (;;) {
        if (allowStar && IsSymbol(t[i], "*")) {
            star = true;
            ++i;
            return parts;
        }
        if (!IsName(t[i]))
            return {};
        parts << NameOf(t[i++]);
        if (!IsSymbol(t[i], "."))
            return parts;
        ++i;
    }
}

bool SameName(const TAdoSelectShape::TName& a, const TAdoSelectShape::TName& b)
{
    return a.Text.compare(b.Text, Qt::CaseInsensitive) == 0;
}

// Words that end a table reference or make a result that does not map back onto table rows.
bool EndsFrom(const TSqlToken& token)
{
    return token.Kind == TSqlToken::TKind::End || Is(token, "WHERE") || Is(token, "ORDER") || Is(token, "LIMIT")
           || Is(token, "OFFSET") || Is(token, "FETCH") || Is(token, "FOR");
}

bool ForbiddenAtTop(const TSqlToken& token)
{
    static const char* const words[] = {"GROUP", "HAVING", "UNION", "INTERSECT", "EXCEPT", "MINUS", "JOIN",
                                        "WINDOW", "INTO", "NATURAL", "CROSS", "INNER", "LEFT", "RIGHT", "FULL"};
    for (const char* word : words)
        if (Is(token, word))
            return true;
    return IsSymbol(token, ",");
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
    const std::vector<TSqlToken> t = TokenizeSql(sql);
    size_t i = 0;
    if (!Is(t[i++], "SELECT"))
        return std::nullopt;
    if (Is(t[i], "ALL"))
        ++i;
    TAdoSelectShape shape;
    QList<QList<TAdoSelectShape::TName>> qualifiers;
    for (;;) {
        bool star = false;
        QList<TAdoSelectShape::TName> parts = ReadDotted(t, i, true, star);
        if (!star && parts.isEmpty())
            return std::nullopt;
        TAdoSelectShape::TItem item;
        item.Star = star;
        if (!star) {
            item.Column = parts.takeLast();
            if (Is(t[i], "AS"))
                ++i;
            if (IsName(t[i]) && !Is(t[i], "FROM"))
                ++i; // an alias names the field; the column stays the same
        }
        shape.Items << item;
        qualifiers << parts;
        if (IsSymbol(t[i], ",")) {
            ++i;
            continue;
        }
        break;
    }
    if (!Is(t[i++], "FROM"))
        return std::nullopt;
    bool star = false;
    QList<TAdoSelectShape::TName> table = ReadDotted(t, i, false, star);
    if (table.isEmpty())
        return std::nullopt;
    shape.Table = table.takeLast();
    if (!table.isEmpty())
        shape.Schema = table.takeLast();
    TAdoSelectShape::TName alias;
    if (Is(t[i], "AS"))
        ++i;
    if (IsName(t[i]) && !EndsFrom(t[i]) && !ForbiddenAtTop(t[i]))
        alias = NameOf(t[i++]);
    if (!EndsFrom(t[i]))
        return std::nullopt;
    int depth = 0;
    for (size_t k = i; t[k].Kind != TSqlToken::TKind::End; ++k) {
        if (IsSymbol(t[k], "("))
            ++depth;
        else if (IsSymbol(t[k], ")"))
            --depth;
        else if (depth == 0 && ForbiddenAtTop(t[k]))
            return std::nullopt;
    }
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
