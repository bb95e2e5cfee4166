#pragma once
#include "documents/CatalogObjectFormM.h"

#include <QString>
#include <QStringList>

class TAdoDataSet;
class TSchSQLBuilder;
class TVgDataGrid;

// One column's sort entry while the statement is built.
struct TOrderItem {
    QString ColumnName;
    QString Direction;
    int Position = 0;
};

// A table, view or synonym of the target database as a document: the condition grid above
// (one row per column: output tick, condition, sort position and direction) becomes a SELECT
// that runs through the result pane below.
class TTableContentForm : public TCatalogObjectForm {
    Q_OBJECT
public:
    explicit TTableContentForm(QWidget* owner = nullptr);
    ~TTableContentForm() override;

    // Fills the grid with the object's columns, every one ticked. Called once, right after the
    // window is made.
    void OpenTable(const QString& schema, const QString& name);

    void PrepareSQL() override;

    // The grid's drop-down event: the condition column lists "= value" for the column's
    // distinct values (at most 100).
    void QueryGridInitPickList(QObject* sender, const QString& caption, int col, int row, QStringList& list);

    QString ObjectName() const { return m_objectName; }

    // Components.
    TVgDataGrid* QueryGrid() const { return m_queryGrid; }
    TSchSQLBuilder* SQLBuilder() const { return m_sqlBuilder; }
    TAdoDataSet* PickListQuery() const { return m_pickListQuery; }

private:
    void CreateQueryGrid();
    // How SQL of this window names the object: schema-qualified when the server accepts that
    // (probed by preparing a statement on it), else by its name alone.
    QString TableReference() const;
    QString ColumnReference(int row) const;
    void AddOrderByItems();

    TVgDataGrid* m_queryGrid = nullptr;
    TSchSQLBuilder* m_sqlBuilder = nullptr;
    TAdoDataSet* m_pickListQuery = nullptr;
    QString m_objectName;
};

class TTableContentTabSheet : public TContentTabSheet {
    Q_OBJECT
public:
    using TContentTabSheet::TContentTabSheet;
    TContentFormClass FormClass() const override { return ContentFormClassOf<TTableContentForm>; }
};
