#pragma once
#include "documents/CatalogObjectFormM.h"

#include <QList>
#include <QString>

class TSchSQLBuilder;
class TValueListEditor;

// A stored procedure of the target database as a document: its parameters above, each with a
// value cell the user fills with SQL text, become the call that runs through the result pane
// below.
class TProcContentForm : public TCatalogObjectForm {
    Q_OBJECT
public:
    explicit TProcContentForm(QWidget* owner = nullptr);
    ~TProcContentForm() override;

    // Lists the procedure's parameters (not its return value) and learns whether the server
    // calls it as a procedure or a function. Called once, right after the window is made.
    void OpenProcedure(const QString& schema, const QString& name);

    void PrepareSQL() override;

    QString ProcedureName() const { return m_procedureName; }

    // Components.
    TValueListEditor* ParamsListEditor() const { return m_paramsListEditor; }
    TSchSQLBuilder* SQLBuilder() const { return m_sqlBuilder; }

private:
    TValueListEditor* m_paramsListEditor = nullptr;
    TSchSQLBuilder* m_sqlBuilder = nullptr;
    QString m_procedureName;
    // The catalog's procedure type (2 procedure, 3 function, 1 unknown).
    int m_procedureType = 1;
    // Per row of the list editor: the parameter only returns a value.
    QList<bool> m_outputOnly;
};

class TProcContentTabSheet : public TContentTabSheet {
    Q_OBJECT
public:
    using TContentTabSheet::TContentTabSheet;
    TContentFormClass FormClass() const override { return ContentFormClassOf<TProcContentForm>; }
};
