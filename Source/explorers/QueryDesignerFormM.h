#pragma once
#include "core/BaseFormM.h"
#include "platform/querydesigner/QdMetadata.h"
#include "platform/querydesigner/QdQuery.h"

#include <QDialog>
#include <QPointer>

class QAction;
class QPushButton;
class TAdoConnection;
class TQdSurface;
class TSQLFountain;
class TVgEditor;

// One row of the foreign-keys rowset as the relation walk reads it.
struct TQdForeignKeyRow {
    QString PkSchema, PkTable, PkColumn;
    QString FkSchema, FkTable, FkColumn;
    int Ordinal = 0;
};
// Relations from foreign-key rows in rowset order: a relation starts wherever the ordinal does
// not rise, so the columns of one key, numbered 1, 2 ..., form one relation.
void AppendRelations(const std::vector<TQdForeignKeyRow>& rows, std::vector<TQdRelation>& relations);

// The visual query designer "ビジュアルクエリーデザイナ": a SELECT built on a diagram of the
// target database's tables and views, with the SQL below it. Created once at start and shown
// modally for each use; the main window hands it the connection and the editor's selection.
class TQueryDesignerForm : public QDialog, public TBaseForm {
    Q_OBJECT
public:
    explicit TQueryDesignerForm(QWidget* parent = nullptr);
    ~TQueryDesignerForm() override;

    // The connection the metadata handlers read; set before every Execute.
    TAdoConnection* Connection = nullptr;

    // Loads the metadata when needed, takes the SQL into the design and shows the window
    // modally: 1 for OK, 2 for Cancel.
    int Execute(const QString& sql);
    QString GetSQL() const;
    // Empties the design and the metadata container; the next Execute loads again.
    void Reset();

    // Components.
    TQdEventMetadataProvider EventMetadataProvider;
    TQdMetadataContainer MetadataContainer;
    TQdSurface* QueryBuilder = nullptr;
    TVgEditor* SQLEditor = nullptr;
    TSQLFountain* SQLFountain = nullptr;
    QAction* RefreshMetaDataAction = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* RefreshButton = nullptr;

    void RefreshMetaDataActionExecute();
    // The design regenerated its SQL: it replaces the editor's text.
    void SQLBuilderPlainTextSQLUpdated();
    // The editor lost the focus: its text goes into the design. Text beyond what the designer
    // reads shows the error and leaves both as they are; false then.
    bool SQLEditorExit();

    // Metadata handlers (the procedures handler is bound to nothing: the designer lists none).
    void EventMetadataProviderGetTables(std::vector<TQdMetadataObject>& objects);
    void EventMetadataProviderGetViews(std::vector<TQdMetadataObject>& objects);
    void EventMetadataProviderGetProcedures(std::vector<TQdMetadataObject>& objects);
    void EventMetadataProviderGetTableRelations(const QStringList& objectName, std::vector<TQdRelation>& relations);
    void EventMetadataProviderGetSQLFieldNames(const QString& sql, QStringList& fields);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void ApplyRelationsSetting();
    void LoadObjects(const QString& schema);
    void ReadObjects(const char* tableType, std::vector<TQdMetadataObject>& objects);
    void SetDesignSQL(const QString& sql);
    // The design of the text, with the fields of its objects from the metadata container.
    TQdQuery ReadSQL(const QString& sql);
    QString DbmsName() const;

    QPointer<TAdoConnection> m_loadedFor;
    QString m_lastSQL;
};

// The one designer of the program, while it exists.
extern TQueryDesignerForm* QueryDesignerForm;
