#pragma once
// The completion pop-up: candidates from the statement being edited (its tables and aliases,
// the columns of the table a word names), from the target database's catalog (schemas,
// tables, views, synonyms) and the system database's keywords, narrowed to a prefix.
#include "editor/ProposalCatalog.h"
#include "editor/ProposalFormM.h"
#include "editor/ProposalItems.h"
#include "platform/sqlparser/SqlStatementParser.h"

#include <memory>

class TCompleteProposalForm : public TProposalForm {
    Q_OBJECT
public:
    explicit TCompleteProposalForm(QWidget* parent = nullptr);
    ~TCompleteProposalForm() override;

    void GetSelectedText(QString& text) override;
    // The lists in the order columns, aliases, tables, views, synonyms, schemas, keywords;
    // empty names and exact repeats left out, names that do not start with the prefix (letter
    // case ignored) too. The first row is focused.
    void UpdateList(const QString& prefix) override;

    // Reads the statement's tables; the schema object lists are emptied first.
    virtual void ParseSQL(const QString& statement);
    // Adds the statement's tables and aliases; a statement over one table also gets its columns.
    virtual void CollectAliases(const QString& statement);
    // Adds schemas, then the tables, views and synonyms of the schema (the default one when
    // empty), appending to what earlier calls added.
    virtual void LoadSchemaObjects(const QString& schema);
    // Adds the columns of the table, alias or derived table the word names.
    virtual void LoadColumns(const QString& word);
    virtual void LoadKeywords();
    virtual void ClearAliases();
    virtual void ClearSchemaObjects();
    virtual void ClearColumns();
    virtual void ClearKeywords();
    virtual bool IsSchema(const QString& name);
    virtual bool IsTableObject(const QString& name);

    TProposalItemList Schemas;
    TProposalItemList Tables;
    TProposalItemList Views;
    TProposalItemList Synonyms;
    TProposalItemList Keywords;
    TProposalItemList Aliases;
    TProposalItemList Columns;

    TSqlStatementParser& SQLParser() { return m_sqlParser; }
    // The catalog the loaders read: the snapshot of the data module's target connection
    // unless replaced (a replacement is not owned).
    TProposalCatalog* Catalog() const { return m_catalog; }
    void SetCatalog(TProposalCatalog* catalog) { m_catalog = catalog ? catalog : m_ownCatalog.get(); }
    const TProposalNodes<TProposalListViewItem>& Nodes() const { return *m_nodes; }

signals:
    // Catalog reads that were on their way have arrived: a fill now finds more.
    void CatalogArrived();

private:
    void AddSchemaName(const QString& name);
    void AddTables(TProposalItemList& list, TProposalKind kind, TCatalogObjectType type, const QString& schema);
    // The probe that describes what the word names.
    QString ColumnProbe(const QString& word);

    TSqlStatementParser m_sqlParser;
    std::unique_ptr<TProposalCatalog> m_ownCatalog;
    TProposalCatalog* m_catalog = nullptr;
    TProposalNodes<TProposalListViewItem>* m_nodes = nullptr;
};

extern TCompleteProposalForm* CompleteProposalForm;

// The probe text for a name as typed or written in a statement ("dbo.Orders", "o", "\"x y\""):
// "SELECT * FROM name WHERE 1=0", each part that is not a plain identifier (or was quoted)
// wrapped in the server's identifier quote with inner quotes doubled. Empty when the text is
// no dotted name.
QString ColumnProbeForName(const QString& name, const QString& dbmsName);
