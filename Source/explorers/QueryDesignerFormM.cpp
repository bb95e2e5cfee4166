/*
 * Lets the user design a query on a visual surface and in an SQL editor kept in step with it,
 * using table and view metadata read from the main data module's connection. The surface gets
 * metadata from the container, which asks through EventMetadataProvider's callbacks. Changes on
 * the surface are written to the editor as SQL, and editor text is parsed back into the surface
 * when the editor loses focus or OK is pressed. m_lastSQL holds the text last synchronised so that
 * unchanged text is not parsed again. m_loadedFor records which connection the metadata came from;
 * a different connection, a connect or a disconnect throws away both the design and the metadata.
 */
#include "explorers/QueryDesignerFormM.h"

#include "Common/VgError.h"
#include "core/AppOption.h"
#include "core/FontSubstitution.h"
#include "core/FormStorage.h"
#include "core/MainDataM.h"
#include "core/Prompter.h"
#include "editor/SQLFountain.h"
#include "editor/VgEditor.h"
#include "explorers/DBExplorerImages.h"
#include "explorers/QueryDesignerLanguage.h"
#include "explorers/QueryDesignerSql.h"
#include "platform/ado/AdoConnection.h"
#include "platform/querydesigner/QdLanguage.h"
#include "platform/querydesigner/QdSurface.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

// The destructor clears this pointer only when it points to that form.
TQueryDesignerForm* QueryDesignerForm = nullptr;

TQueryDesignerForm::TQueryDesignerForm(QWidget* parent)
    : QDialog(parent), TBaseForm(this), MetadataContainer(EventMetadataProvider)
{
    setObjectName(QStringLiteral("QueryDesignerForm"));
    JvFormStorage().SetAppStoragePath(QStringLiteral("Forms\\QueryDesignerForm\\"));
    resize(800, 600);
    FormCreate();

    // The container calls these when it loads, so they must be set before Execute loads anything.
    EventMetadataProvider.OnGetTables = [this](auto& objects) { EventMetadataProviderGetTables(objects); };
    EventMetadataProvider.OnGetViews = [this](auto& objects) { EventMetadataProviderGetViews(objects); };
    EventMetadataProvider.OnGetSQLFieldNames = [this](const QString& sql, QStringList& fields) {
        EventMetadataProviderGetSQLFieldNames(sql, fields);
    };

    QueryBuilder = new TQdSurface(MetadataContainer, this);
    QueryBuilder->setObjectName(QStringLiteral("QueryBuilder"));
    // DbmsName is read on each call, so names are quoted for the connection current at that
    // moment.
    QueryBuilder->SetFieldExpression([this](const TQdDataSource& source, const QString& field) {
        return TQdNameWriter{DbmsName()}.Field(source, field);
    });
    QueryBuilder->SetSourceReference([this](const TQdDataSource& source) {
        return TQdNameWriter{DbmsName()}.Reference(source);
    });
    QueryBuilder->SetSelectAll([this](const TQdObjectName& object) {
        return QStringLiteral("SELECT * FROM ") + TQdNameWriter{DbmsName()}.Object(object);
    });
    connect(QueryBuilder, &TQdSurface::QueryChanged, this, &TQueryDesignerForm::SQLBuilderPlainTextSQLUpdated);
    QueryBuilder->SetImageList(DBExplorerImageList());
    QFont builderFont = SettingFont(QueryBuilder->font(), QStringLiteral("MS UI Gothic"), 9);
    // The pixel size is set after SettingFont, so it replaces whatever size that chose.
    builderFont.setPixelSize(13);
    QueryBuilder->setFont(builderFont);
    QueryBuilder->SetErrorReporter([](const QString& message) { ShowErrorMessage(message); });

    SQLFountain = new TSQLFountain(this);
    SQLFountain->setObjectName(QStringLiteral("SQLFountain"));
    SQLEditor = new TVgEditor(this);
    SQLEditor->setObjectName(QStringLiteral("SQLEditor"));
    SQLEditor->SetFountain(SQLFountain);
    // The settings are copied, changed and set back as a whole.
    TEditorSettings settings = SQLEditor->Settings();
    settings.HitStyle = hsSelect;
    settings.AutoIndent = true;
    settings.TabIndent = true;
    settings.TabSpaceCount = 4;
    settings.LeftbarVisible = false;
    settings.RulerVisible = false;
    settings.UndoListMax = 64;
    settings.WordWrap = false;
    SQLEditor->SetSettings(settings);
    QFont editorFont = SettingFont(SQLEditor->font(), QStringLiteral("FixedSys"), 9);
    editorFont.setPixelSize(12);
    SQLEditor->SetEditorFont(editorFont);
    SetDesignMarks(*SQLEditor->ExMarks());
    SQLEditor->SetFindLineFeedCount(5);
    SQLEditor->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SQLEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SQLEditor->setMinimumHeight(100);
    // Lets eventFilter catch focus-out and parse the typed text back into the surface.
    SQLEditor->installEventFilter(this);

    RefreshMetaDataAction = new QAction(QdText("TQueryDesignerForm", "RefreshMetaDataAction.Caption"), this);
    RefreshMetaDataAction->setObjectName(QStringLiteral("RefreshMetaDataAction"));
    addAction(RefreshMetaDataAction);
    connect(RefreshMetaDataAction, &QAction::triggered, this, &TQueryDesignerForm::RefreshMetaDataActionExecute);
    RefreshButton = new QPushButton(RefreshMetaDataAction->text(), this);
    connect(RefreshButton, &QPushButton::clicked, RefreshMetaDataAction, &QAction::trigger);
    OkButton = new QPushButton(QdText("TQueryDesignerForm", "bOk.Caption"), this);
    OkButton->setDefault(true);
    // OK accepts only when the editor text parses; if the parse on focus-out already succeeded,
    // the text is unchanged here and nothing is parsed again.
    connect(OkButton, &QPushButton::clicked, this, [this] {
        // The text typed last counts even when the editor still has the focus.
        if (SQLEditorExit())
            accept();
    });
    CancelButton = new QPushButton(QdText("TQueryDesignerForm", "bCancel.Caption"), this);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(QueryBuilder);
    split->addWidget(SQLEditor);
    split->setStretchFactor(0, 1);
    // The surface takes extra height because of its stretch factor.
    split->setSizes({480, 100});
    auto* footer = new QHBoxLayout;
    footer->addStretch();
    footer->addWidget(RefreshButton);
    footer->addWidget(OkButton);
    footer->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split);
    layout->addLayout(footer);

    // A design never outlives its database: another connection or none at all starts afresh.
    if (MainData) {
        connect(MainData, &TMainData::OnConnect, this, [this] { Reset(); });
        connect(MainData, &TMainData::OnDisconnect, this, [this] { Reset(); });
    }
}

TQueryDesignerForm::~TQueryDesignerForm()
{
    if (QueryDesignerForm == this)
        QueryDesignerForm = nullptr;
}

void TQueryDesignerForm::FormCreate()
{
    // Without its texts the designer still works, showing their keys; the program starts.
    try {
        // An EVgError here only logs a warning, and the title below falls back to its key.
        RegisterQueryDesignerLanguage();
    } catch (const EVgError& error) {
        qWarning("%s", qPrintable(error.message()));
    }
    setWindowTitle(QdText("TQueryDesignerForm", "Caption"));
}

QString TQueryDesignerForm::DbmsName() const
{
    // The name is empty when there is no main data module.
    return MainData ? MainData->DBMSName() : QString();
}

void TQueryDesignerForm::ApplyRelationsSetting()
{
    // The relations callback is installed only when the option is on; otherwise it is cleared, so
    // no relations are queried.
    if (ApplicationOption.QueryDesignerAddRelations)
        EventMetadataProvider.OnGetTableRelations = [this](const QStringList& name, std::vector<TQdRelation>& relations) {
            EventMetadataProviderGetTableRelations(name, relations);
        };
    else
        EventMetadataProvider.OnGetTableRelations = nullptr;
    QueryBuilder->SetAddRelations(ApplicationOption.QueryDesignerAddRelations);
}

void TQueryDesignerForm::LoadObjects(const QString& schema)
{
    // The connection is recorded before loading, so Execute can later tell whether the metadata is
    // stale.
    m_loadedFor = Connection;
    MetadataContainer.LoadMetadataForFilter(schema);
}

int TQueryDesignerForm::Execute(const QString& sql)
{
    // Metadata loaded for another connection is thrown away along with the design.
    if (MetadataContainer.Loaded() && m_loadedFor != Connection)
        Reset();
    if (!MetadataContainer.Loaded()) {
        ApplyRelationsSetting();
        if (ApplicationOption.QueryDesignerFilterSchema) {
            LoadObjects(MainData ? MainData->GetConnectionUserName() : QString());
            // If the login user owns no objects, the filtered load is empty, so everything is
            // loaded instead.
            if (MetadataContainer.Objects().empty())
                LoadObjects(QString());
        } else {
            LoadObjects(QString());
        }
        QueryBuilder->RefreshTree();
    }
    SetDesignSQL(sql);
    // Returns 1 when accepted and 2 otherwise.
    return exec() == QDialog::Accepted ? 1 : 2;
}

void TQueryDesignerForm::SetDesignSQL(const QString& sql)
{
    // The surface is emptied first, so a parse failure leaves an empty design instead of the
    // previous one.
    QueryBuilder->SetQuery(TQdQuery());
    SQLEditor->setPlainText(sql);
    // Taken from the editor rather than from sql, so that line breaks match what the editor gives
    // back later.
    m_lastSQL = SQLEditor->toPlainText();
    // Blank text is not parsed and leaves the design empty.
    if (sql.trimmed().isEmpty())
        return;
    try {
        QueryBuilder->SetQuery(ReadSQL(sql));
    } catch (const EVgError& error) {
        ShowErrorMessage(error.message());
    }
}

TQdQuery TQueryDesignerForm::ReadSQL(const QString& sql)
{
    const TQdNameWriter names{DbmsName()};
    // ReadDesignedSQL looks up an object's fields through the container, which is given a SELECT *
    // FROM query for that object to learn them.
    return ReadDesignedSQL(sql, [this, &names](const TQdObjectName& object) {
        return MetadataContainer.Fields(object, [&names](const TQdObjectName& o) {
            return QStringLiteral("SELECT * FROM ") + names.Object(o);
        });
    }, names);
}

QString TQueryDesignerForm::GetSQL() const
{
    return SQLEditor->toPlainText();
}

void TQueryDesignerForm::Reset()
{
    // Clears the design, the editor text, the synchronised text, the metadata and its connection,
    // then redraws the tree.
    QueryBuilder->SetQuery(TQdQuery());
    SQLEditor->clear();
    m_lastSQL.clear();
    MetadataContainer.Clear();
    m_loadedFor = nullptr;
    QueryBuilder->RefreshTree();
}

void TQueryDesignerForm::RefreshMetaDataActionExecute()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        if (MetadataContainer.Loaded())
            MetadataContainer.Clear();
        ApplyRelationsSetting();
        // Unlike Execute, there is no fallback to all schemas when the filtered load finds
        // nothing.
        LoadObjects(ApplicationOption.QueryDesignerFilterSchema && MainData ? MainData->GetConnectionUserName()
                                                                              : QString());
        QueryBuilder->RefreshTree();
    } catch (const std::exception& error) {
        // The cursor is restored before the error box, and the tree shows whatever was loaded.
        QApplication::restoreOverrideCursor();
        QueryBuilder->RefreshTree();
        ShowErrorMessage(QString::fromUtf8(error.what()));
        return;
    }
    QApplication::restoreOverrideCursor();
}

void TQueryDesignerForm::SQLBuilderPlainTextSQLUpdated()
{
    // Runs on every QueryChanged from the surface and replaces the whole editor text.
    SQLEditor->setPlainText(WriteDesignedSQL(QueryBuilder->Query(), TQdNameWriter{DbmsName()}));
    // As the editor holds it (line breaks as "\n"), so that leaving it unchanged reads nothing.
    m_lastSQL = SQLEditor->toPlainText();
}

bool TQueryDesignerForm::SQLEditorExit()
{
    const QString text = SQLEditor->toPlainText();
    // Unchanged text is not parsed and counts as success.
    if (text == m_lastSQL)
        return true;
    try {
        QueryBuilder->SetQuery(ReadSQL(text));
        // Updated only on success, so failed text is parsed again on the next exit.
        m_lastSQL = text;
        return true;
    } catch (const std::exception& error) {
        ShowErrorMessage(QString::fromUtf8(error.what()));
        // False keeps the dialog open when OK was pressed.
        return false;
    }
}

bool TQueryDesignerForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SQLEditor && event->type() == QEvent::FocusOut)
        SQLEditorExit();
    return QDialog::eventFilter(watched, event);
}
