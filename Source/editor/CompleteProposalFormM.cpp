#include "editor/CompleteProposalFormM.h"

#include "editor/ProposalCatalogCache.h"

#include "Common/SQLUtils.h"
#include "Common/VgError.h"
#include "core/CatalogNames.h"
#include "core/MainDataM.h"

#include <QApplication>
#include <QSet>

TCompleteProposalForm* CompleteProposalForm = nullptr;

namespace {

// The hourglass for as long as a fill takes, however it ends.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

bool IsPlainIdentifier(QStringView part)
{
    if (part.isEmpty())
        return false;
    for (qsizetype i = 0; i < part.size(); ++i) {
        const char16_t c = part[i].unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        if (!letter && !(i > 0 && c >= u'0' && c <= u'9'))
            return false;
    }
    return true;
}

// A trailing "AS" left when the alias was taken off a reference's text.
QString WithoutTrailingAs(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() > 2 && trimmed.right(2).compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0
        && trimmed[trimmed.size() - 3].isSpace())
        return trimmed.left(trimmed.size() - 3).trimmed();
    return trimmed;
}

QString DuplicateKey(const TProposalItem& item)
{
    return item.Owner + QChar(1) + QChar(u'0' + item.Kind) + QChar(1) + item.Name + QChar(1) + item.Detail;
}

} // namespace

QString ColumnProbeForName(const QString& name, const QString& dbmsName)
{
    const QString text = name.trimmed();
    const QChar quote = IdentifierQuoteOf(dbmsName);
    QString qualified;
    bool expectPart = true;
    for (const TSqlToken& token : TokenizeSql(text)) {
        const QStringView piece = token.TextIn(text);
        if (expectPart && token.Kind == TSqlTokenKind::Word && IsPlainIdentifier(piece)) {
            qualified += piece; // folded by the server as in the user's own statement
        } else if (expectPart && (token.Kind == TSqlTokenKind::Word || token.Kind == TSqlTokenKind::QuotedName)) {
            QString inner = token.Kind == TSqlTokenKind::Word ? piece.toString() : SqlUnquotedName(piece);
            inner.replace(quote, QString(2, quote));
            qualified += quote + inner + quote;
        } else if (!expectPart && token.IsSymbol(text, u'.')) {
            qualified += u'.';
        } else {
            return QString();
        }
        expectPart = !expectPart;
    }
    if (qualified.isEmpty() || expectPart)
        return QString();
    return QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(qualified);
}

TCompleteProposalForm::TCompleteProposalForm(QWidget* parent) : TProposalForm(parent)
{
    setObjectName(QStringLiteral("CompleteProposalForm"));
    auto cache = std::make_unique<TProposalCatalogCache>(MainData);
    connect(cache.get(), &TProposalCatalogCache::Arrived, this, &TCompleteProposalForm::CatalogArrived);
    m_ownCatalog = std::move(cache);
    m_catalog = m_ownCatalog.get();
    m_nodes = new TProposalNodes<TProposalListViewItem>(this);
    SetListModel(m_nodes);
}

TCompleteProposalForm::~TCompleteProposalForm() = default;

void TCompleteProposalForm::GetSelectedText(QString& text)
{
    const int row = FocusedRow();
    text = row >= 0 && row < m_nodes->Count() ? m_nodes->Node(row).Name : QString();
}

void TCompleteProposalForm::UpdateList(const QString& prefix)
{
    TProposalForm::UpdateList(prefix);
    const TWaitCursor wait;
    m_nodes->BeginFill();
    try {
        QSet<QString> shown;
        for (const TProposalItemList* list : {&Columns, &Aliases, &Tables, &Views, &Synonyms, &Schemas, &Keywords}) {
            for (const TProposalItem& item : *list) {
                if (item.Name.isEmpty())
                    continue;
                if (!prefix.isEmpty() && !item.Name.startsWith(prefix, Qt::CaseInsensitive))
                    continue;
                const QString key = DuplicateKey(item);
                if (shown.contains(key))
                    continue;
                shown.insert(key);
                m_nodes->Add({item.Owner, item.Kind, item.Name, item.Detail});
            }
        }
    } catch (...) {
        m_nodes->EndFill();
        throw;
    }
    m_nodes->EndFill();
    FocusFirstRow();
}

void TCompleteProposalForm::ParseSQL(const QString& statement)
{
    ClearSchemaObjects();
    m_sqlParser.SetSQL(statement);
}

void TCompleteProposalForm::CollectAliases(const QString& statement)
{
    ParseSQL(StripParentheses(statement));
    int withDetail = 0;
    QString lastWord;
    for (const TSqlTableReference& reference : m_sqlParser.TableReferences()) {
        TProposalItem item;
        if (!reference.Alias.isEmpty()) {
            item.Kind = pkAlias;
            item.Name = reference.Alias;
            // "t AS x" leaves "t AS" once the alias is off; the source is the text before it.
            item.Detail = WithoutTrailingAs(RemoveSuffix(reference.Text, reference.Alias));
        } else {
            item.Owner = RemoveTrailingDot(reference.OwnerPrefix);
            item.Kind = pkTable;
            item.Name = reference.TableName;
            item.Detail = reference.OwnerPrefix + reference.TableName;
        }
        if (!item.Detail.isEmpty()) {
            ++withDetail;
            // An alias is looked up by its name, which leads to its source (a sub-query's
            // text is no name to look up).
            lastWord = item.Kind == pkAlias ? item.Name : item.Detail;
        }
        Aliases.Add(std::move(item));
    }
    if (withDetail == 1)
        LoadColumns(lastWord);
}

void TCompleteProposalForm::AddSchemaName(const QString& name)
{
    if (Schemas.IndexOfName(name) < 0)
        Schemas.Add({QString(), pkSchema, name, name});
}

void TCompleteProposalForm::AddTables(TProposalItemList& list, TProposalKind kind, TCatalogObjectType type,
                                      const QString& schema)
{
    for (const TCatalogObjectName& table : m_catalog->Tables(type, schema))
        list.Add({table.Schema, kind, table.Name, JoinQualifiedName(table.Schema, table.Name)});
}

void TCompleteProposalForm::LoadSchemaObjects(const QString& schema)
{
    // A catalog that answers later is asked for everything a step needs at once, so that one
    // wait brings it all in; the call then ends as pending and runs again once it is there.
    QStringList schemata;
    try {
        schemata = m_catalog->Schemata();
    } catch (const ECatalogPending&) {
        // What the call will most likely need once the schemas are in is asked for now too.
        try {
            const QString likely = schema.isEmpty() ? m_catalog->DefaultSchema() : schema;
            for (TCatalogObjectType type :
                 {TCatalogObjectType::BaseTable, TCatalogObjectType::View, TCatalogObjectType::Synonym}) {
                try {
                    m_catalog->Tables(type, likely);
                } catch (...) {
                }
            }
        } catch (...) {
        }
        throw;
    } catch (...) {
        // A provider without a schemata rowset: the schemas of the table list serve.
    }
    QString wanted;
    for (const QString& name : schemata)
        AddSchemaName(name);
    if (!schemata.isEmpty())
        wanted = schema.isEmpty() ? m_catalog->DefaultSchema() : schema;
    // Without schemas of its own the provider's objects are offered from every schema, and the
    // schemas they name are the schemas offered: read from the lists below rather than from a
    // list of every table read once more.
    bool pending = false;
    const auto add = [&](TProposalItemList& list, TProposalKind kind, TCatalogObjectType type) {
        try {
            AddTables(list, kind, type, wanted);
        } catch (const ECatalogPending&) {
            pending = true;
        }
    };
    add(Tables, pkTable, TCatalogObjectType::BaseTable);
    add(Views, pkView, TCatalogObjectType::View);
    add(Synonyms, pkSynonym, TCatalogObjectType::Synonym);
    if (schemata.isEmpty())
        for (const TProposalItemList* list : {&Tables, &Views, &Synonyms})
            for (const TProposalItem& item : *list)
                AddSchemaName(item.Owner);
    if (pending)
        throw ECatalogPending();
}

QString TCompleteProposalForm::ColumnProbe(const QString& word)
{
    const QStringList parts = SplitToArray(word, u'.');
    if (parts.isEmpty())
        return QString();
    const int alias = Aliases.IndexOfName(parts.last());
    const QString dbms = m_catalog->DbmsName();
    if (alias < 0 || Aliases.Items(alias).Kind != pkAlias)
        return ColumnProbeForName(word, dbms);
    const QString detail = Aliases.Items(alias).Detail;
    const QString upper = detail.toUpper();
    if (upper.contains(QLatin1String("SELECT")) && upper.contains(QLatin1String("FROM")))
        return StripParentheses(detail); // a derived table: its query, described
    const QString byName = ColumnProbeForName(detail, dbms);
    // A table function and its arguments, as the statement writes them.
    return byName.isEmpty() ? QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(detail) : byName;
}

void TCompleteProposalForm::LoadColumns(const QString& word)
{
    if (word.isEmpty())
        return;
    const QString probe = ColumnProbe(word);
    if (probe.isEmpty())
        return;
    // Only one statement is ever described: a ";" inside the text would send a second one.
    if (HoldsSeveralStatements(probe))
        throw EVgError(QStringLiteral("列を調べる問い合わせに複数の文が含まれています。"));
    for (const QString& name : m_catalog->ProbeColumns(probe))
        Columns.Add({QString(), pkColumn, name, name});
}

void TCompleteProposalForm::LoadKeywords()
{
    if (!MainData)
        return;
    for (const QString& keyword : MainData->GetKeywordList().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        Keywords.Add({QString(), pkKeyword, keyword, keyword});
}

void TCompleteProposalForm::ClearAliases()
{
    Aliases.Clear();
}

void TCompleteProposalForm::ClearSchemaObjects()
{
    Schemas.Clear();
    Tables.Clear();
    Views.Clear();
    Synonyms.Clear();
}

void TCompleteProposalForm::ClearColumns()
{
    Columns.Clear();
}

void TCompleteProposalForm::ClearKeywords()
{
    Keywords.Clear();
}

bool TCompleteProposalForm::IsSchema(const QString& name)
{
    const QString wanted = name.toUpper();
    for (const TProposalItem& item : Schemas)
        if (item.Kind == pkSchema && item.Name.toUpper() == wanted)
            return true;
    return false;
}

bool TCompleteProposalForm::IsTableObject(const QString& name)
{
    const QString wanted = name.toUpper();
    for (const TProposalItemList* list : {&Tables, &Views, &Synonyms})
        for (const TProposalItem& item : *list)
            if (item.Name.toUpper() == wanted)
                return true;
    return false;
}
