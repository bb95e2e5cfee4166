// The database explorer's loaders: schemas with their fallbacks, object folders, objects with
// the folder's name filter, favourites and the provider's type names, each in the common frame;
// and the loads that wait while a statement runs on the connection.
#include "explorers/DatabaseExplorerFormM.h"

#include "core/MainDataM.h"
#include "explorers/DBLoaderFrame.h"
#include "platform/ado/AdoField.h"

#include <QApplication>
#include <QSet>
#include <QTimer>
#include <QTreeView>

// Only the outermost frame changes the form, so a load run inside another load leaves the cursor
// and signals to the outer one.
TDBLoaderFrame::TDBLoaderFrame(TDatabaseExplorerForm& form, bool closesSchemaDataSet)
    : m_form(form), m_closesSchemaDataSet(closesSchemaDataSet), m_outer(!form.m_loading)
{
    if (!m_outer)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_form.m_loading = true;
    m_form.m_treeView->setUpdatesEnabled(false);
    m_form.DetachTreeChange();
}

TDBLoaderFrame::~TDBLoaderFrame()
{
    // Any frame that reads the schema rowset closes it, nested or not.
    if (m_closesSchemaDataSet && MainData)
        MainData->SchemaDataSet()->Close();
    if (!m_outer)
        return;
    // The outer frame undoes its constructor's steps in reverse order, reconnecting focus changes
    // before repaints resume.
    m_form.AttachTreeChange();
    m_form.m_treeView->setUpdatesEnabled(true);
    m_form.m_loading = false;
    QApplication::restoreOverrideCursor();
}

namespace {

// Caption of the fallback node that stands for the default schema.
const QString kDefaultSchemaCaption = QStringLiteral("既定のスキーマ");
// Caption for a schema whose name is blank after trimming.
const QString kNoNameCaption = QStringLiteral("名前なし");

// Hands each value of a field of the shared rowset to visit, in rowset order, without a list of
// them all (the all-tables fallback has a row per table); returns the rows visited.
qint64 VisitRowset(const QString& fieldName, const std::function<void(const QString&)>& visit)
{
    TAdoDataSet& rowset = *MainData->SchemaDataSet();
    // A rowset that did not open counts as no rows.
    if (!rowset.Active())
        return 0;
    TAdoField* field = rowset.FieldByName(fieldName);
    qint64 rows = 0;
    // Every row counts, also those the visitor ignores, so a count above zero means the rowset had
    // rows, not that names were added.
    for (rowset.First(); !rowset.Eof(); rowset.Next(), ++rows)
        visit(field->AsString());
    return rows;
}

} // namespace

bool TDatabaseExplorerForm::ConnectionBusy()
{
    if (!MainData)
        return false;
    const TAdoConnection* connection = MainData->ResultConn();
    // Without a data module nothing is busy; otherwise either an idle data module with a busy
    // result connection, or a data module not idle, is enough.
    return !MainData->Idle() || (connection && connection->IsBusy());
}

void TDatabaseExplorerForm::Load(TDBTreeNode* node, TDBNodeType kind, bool readsSchemaDataSet,
                                 const std::function<std::vector<TDBTreeData>()>& read)
{
    // A node of another kind, or a lost connection, leaves the node as it is.
    if (!node || node->Data.NodeType != kind || !MainData || !MainData->IsConnected())
        return;
    // Only loads that read the schema rowset wait; folders and favourites load at once.
    if (readsSchemaDataSet && ConnectionBusy()) {
        DeferLoad(node);
        return;
    }
    // Inside the frame m_loading is set, so the collapse and expand below do not reach
    // TreeViewExpanding.
    TDBLoaderFrame frame(*this, readsSchemaDataSet);
    const QModelIndex index = m_model->IndexOf(node);
    const bool wasExpanded = m_treeView->isExpanded(index);
    m_model->RemoveChildren(node);
    m_treeView->collapse(index);
    // If read throws, the node stays without children; the frame still restores the tree and
    // closes the rowset.
    m_model->AddChildren(node, read());
    // An expanded node without children would need a collapse before it loaded again.
    if (wasExpanded && !node->Children.empty())
        m_treeView->expand(index);
}

void TDatabaseExplorerForm::DeferLoad(TDBTreeNode* node)
{
    // A persistent index follows the node through other model changes, and the same node is queued
    // only once.
    const QPersistentModelIndex index(m_model->IndexOf(node));
    if (!m_pendingLoads.contains(index))
        m_pendingLoads << index;
    m_model->ShowLoading(node);
    // The expansion shows the waiting child; it must not start the load again.
    const bool wasLoading = std::exchange(m_loading, true);
    m_treeView->expand(index);
    m_loading = wasLoading;
    // One timer serves every waiting node.
    if (!m_pendingTimer->isActive())
        m_pendingTimer->start();
}

void TDatabaseExplorerForm::RunPendingLoads()
{
    // While still busy the timer keeps running and the queue stays.
    if (ConnectionBusy())
        return;
    m_pendingTimer->stop();
    // The queue is emptied before the loaders run, since a loader that finds the connection busy
    // again queues itself anew.
    const QList<QPersistentModelIndex> pending = std::exchange(m_pendingLoads, {});
    for (const QPersistentModelIndex& index : pending) {
        TDBTreeNode* node = m_model->NodeOf(index);
        // A node removed while it waited gives no node and is skipped.
        if (!node)
            continue;
        // The folder was waiting expanded, so it stays expanded with its objects.
        RunLoaderOf(node);
    }
    if (m_pendingColumns)
        ShowObjectColumns();
}

void TDatabaseExplorerForm::LoadSchemas(TDBTreeNode* node)
{
    Load(node, ntDatabase, true, [this] { return ReadSchemas(); });
}

std::vector<TDBTreeData> TDatabaseExplorerForm::ReadSchemas()
{
    std::vector<TDBTreeData> schemas;
    QSet<QString> added;
    // seen holds the raw names; added holds the trimmed, case-folded captions, so "Sales" and
    // "SALES " make one node, the first one read.
    QSet<QString> seen;
    auto addSchema = [&](const QString& name) {
        // The all-tables fallback repeats a schema once per table.
        if (seen.contains(name))
            return;
        seen.insert(name);
        QString display = name.trimmed();
        if (display.isEmpty())
            display = kNoNameCaption;
        QString folded = display.toCaseFolded();
        if (added.contains(folded))
            return;
        added.insert(std::move(folded));
        schemas.push_back({name, display, ntSchema, QString()});
    };
    // A rowset that fails part way counts as none; what it gave stays (the names are unique).
    auto visitSchemas = [&](const std::function<void()>& open, const QString& fieldName) -> qint64 {
        try {
            open();
            return VisitRowset(fieldName, addSchema);
        } catch (const std::exception&) {
            return 0;
        }
    };
    try {
        // The tables rowset is read only when the schemata rowset gave no rows or failed; what the
        // first one added stays, and duplicates are skipped.
        if (visitSchemas([] { MainData->OpenSchemata(); }, QStringLiteral("SCHEMA_NAME")) == 0)
            visitSchemas([] { MainData->OpenTables(QString()); }, QStringLiteral("TABLE_SCHEMA"));
        // With no names at all, one node with an empty schema name stands for the default schema.
        if (schemas.empty())
            schemas.push_back({QString(), kDefaultSchemaCaption, ntSchema, QString()});
    } catch (const std::exception&) {
        // Failures inside visitSchemas are caught there; anything thrown outside it still gives
        // the default node.
        schemas.push_back({QString(), kDefaultSchemaCaption, ntSchema, QString()});
    }
    return schemas;
}

void TDatabaseExplorerForm::AddObjectFolders(TDBTreeNode* node)
{
    // Folders read no rowset, so they are never deferred; each carries the schema's name for its
    // own load.
    Load(node, ntSchema, false, [node] {
        const QString& schema = node->Data.SchemaName;
        std::vector<TDBTreeData> folders;
        for (TDBNodeType kind : {ntTableFolder, ntViewFolder, ntSynonymFolder, ntProcFolder})
            folders.push_back({schema, DBNodeCaption(kind), kind, QString()});
        return folders;
    });
}

std::vector<TDBTreeData> TDatabaseExplorerForm::ReadObjects(TDBTreeNode* folder, TDBNodeType leafKind)
{
    // Each of the four folders holds its schema's name, so the objects take it from there.
    const QString schema = folder->Data.SchemaName;
    QString nameField = QStringLiteral("TABLE_NAME");
    switch (leafKind) {
    case ntTable:
        MainData->OpenBaseTables(schema);
        break;
    case ntView:
        MainData->OpenViews(schema);
        break;
    case ntSynonym:
        MainData->OpenSynonyms(schema);
        break;
    default:
        // Every leaf kind other than the three above reads procedures, whose names are in another
        // field.
        MainData->OpenProcedures(schema);
        nameField = QStringLiteral("PROCEDURE_NAME");
        break;
    }
    const QString filter = folder->Data.Filter;
    std::vector<TDBTreeData> objects;
    TAdoDataSet& rowset = *MainData->SchemaDataSet();
    if (!rowset.Active())
        return objects;
    // A negative record count reserves nothing.
    objects.reserve(size_t(std::max<qint64>(rowset.RecordCount(), 0)));
    TAdoField* field = rowset.FieldByName(nameField);
    for (rowset.First(); !rowset.Eof(); rowset.Next()) {
        QString name = field->AsString();
        // The filter keeps names that contain it as written, case-sensitive; an empty filter keeps
        // every name.
        if (!filter.isEmpty() && !name.contains(filter, Qt::CaseSensitive))
            continue;
        objects.push_back({schema, std::move(name), leafKind, QString()});
    }
    return objects;
}

void TDatabaseExplorerForm::LoadTables(TDBTreeNode* node)
{
    // The caption may have changed with the filter.
    m_model->Repaint(node);
    // The repaint runs even when Load then defers or returns early.
    Load(node, ntTableFolder, true, [this, node] { return ReadObjects(node, ntTable); });
}

void TDatabaseExplorerForm::LoadViews(TDBTreeNode* node)
{
    m_model->Repaint(node);
    Load(node, ntViewFolder, true, [this, node] { return ReadObjects(node, ntView); });
}

void TDatabaseExplorerForm::LoadSynonyms(TDBTreeNode* node)
{
    m_model->Repaint(node);
    Load(node, ntSynonymFolder, true, [this, node] { return ReadObjects(node, ntSynonym); });
}

void TDatabaseExplorerForm::LoadProcedures(TDBTreeNode* node)
{
    m_model->Repaint(node);
    Load(node, ntProcFolder, true, [this, node] { return ReadObjects(node, ntProcedure); });
}

void TDatabaseExplorerForm::LoadFavorites(TDBTreeNode* node)
{
    // Favourites come from their own query, so they never wait and never close the schema rowset.
    Load(node, ntFavorites, false, [] {
        std::vector<TDBTreeData> favorites;
        TAdoDataSet& rows = *MainData->DBExpQuery();
        // An inactive query gives an empty favourites node.
        if (!rows.Active())
            return favorites;
        TAdoField* schema = rows.FieldByName(QStringLiteral("SchemaName"));
        TAdoField* type = rows.FieldByName(QStringLiteral("ObjectType"));
        TAdoField* name = rows.FieldByName(QStringLiteral("ObjectName"));
        for (rows.First(); !rows.Eof(); rows.Next()) {
            const QString objectType = type->AsString();
            TDBNodeType kind;
            if (objectType == QStringLiteral("01_TABLE"))
                kind = ntTable;
            else if (objectType == QStringLiteral("02_VIEW"))
                kind = ntView;
            else if (objectType == QStringLiteral("03_PROC"))
                kind = ntProcedure;
            else
                continue;
            favorites.push_back({schema->AsString(), name->AsString(), kind, QString()});
        }
        return favorites;
    });
}

void TDatabaseExplorerForm::AddTypeName(QMap<int, QString>& typeNames, int code, const QString& name)
{
    // Example: code 5 read first as "a" and then as "b" is kept as "a/b".
    auto entry = typeNames.find(code);
    if (entry == typeNames.end())
        typeNames.insert(code, name);
    else
        *entry += u'/' + name;
}

void TDatabaseExplorerForm::LoadProviderTypes()
{
    // The old names go first, so a failed read leaves only the names read before the failure.
    TypeNames.clear();
    try {
        // The provider types are read at once on connect, without the busy check the loaders use.
        MainData->OpenProviderTypes();
        TAdoDataSet& rowset = *MainData->SchemaDataSet();
        TAdoField* code = rowset.FieldByName(QStringLiteral("DATA_TYPE"));
        TAdoField* name = rowset.FieldByName(QStringLiteral("TYPE_NAME"));
        for (rowset.First(); !rowset.Eof(); rowset.Next())
            AddTypeName(TypeNames, int(code->AsLargeInt()), name->AsString());
        rowset.Close();
        TypeNamesLoaded = true;
    } catch (const std::exception&) {
        // The rowset is closed here too, since no frame closes it for this read.
        MainData->SchemaDataSet()->Close();
        TypeNamesLoaded = false;
    }
}
