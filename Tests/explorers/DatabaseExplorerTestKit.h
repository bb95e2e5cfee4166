#pragma once
// What the database explorer's test files share: a data module and the explorer, target
// databases on the three engines, and ways to read and drive the schema tree.
#include "../core/MainDataTestKit.h"
#include "../platform/AdoTestEngines.h"
#include "ScriptedPrompter.h"
#include "core/AppOption.h"
#include "explorers/DatabaseExplorerFormM.h"

#include <QAction>
#include <QTreeView>
#include <memory>

namespace DatabaseExplorerTestKit {

using MainDataTestKit::Engine;

// Runs one statement on a connection of its own.
inline void ExecOn(const QString& connectionString, const QString& sql)
{
    TAdoConnection connection;
    connection.SetConnectionString(connectionString);
    connection.Open();
    connection.Execute(sql);
}

inline TDBTreeNode* ChildNamed(TDBTreeNode* node, const QString& text)
{
    if (!node)
        return nullptr;
    for (const auto& child : node->Children)
        if (TDBTreeModel::NodeText(child->Data) == text || child->Data.ObjectName == text)
            return child.get();
    return nullptr;
}

inline QStringList ChildTexts(const TDBTreeNode* node)
{
    QStringList texts;
    if (node)
        for (const auto& child : node->Children)
            texts << (child->Placeholder ? child->Data.ObjectName : TDBTreeModel::NodeText(child->Data));
    return texts;
}

// The explorer on a data module, connected to a database of one engine.
class ExplorerFixture {
public:
    ExplorerFixture()
    {
        data = fixture.data.get();
        // Focus alone expands nothing unless a test asks for it.
        ApplicationOption.DBExpAutoExpandTree = false;
        form = std::make_unique<TDatabaseExplorerForm>();
    }
    ~ExplorerFixture()
    {
        form.reset();
    }

    void Connect(const QString& connectionString) { data->Connect(connectionString); }

    QTreeView* Tree() const { return form->TreeView(); }
    QModelIndex IndexOf(TDBTreeNode* node) const { return form->TreeModel()->IndexOf(node); }
    bool Expanded(TDBTreeNode* node) const { return Tree()->isExpanded(IndexOf(node)); }
    void Expand(TDBTreeNode* node) const { Tree()->expand(IndexOf(node)); }
    void Collapse(TDBTreeNode* node) const { Tree()->collapse(IndexOf(node)); }
    void Trigger(const char* actionName, TDBTreeNode* node) const
    {
        form->FocusNode(node);
        form->UpdateFolderActions();
        form->FindFolderAction(QString::fromLatin1(actionName))->trigger();
    }

    // The one schema node below the database root, expanded, and one of its folders.
    TDBTreeNode* Schema(const QString& text) const
    {
        TDBTreeNode* schema = ChildNamed(form->DatabaseNode, text);
        if (schema)
            Expand(schema);
        return schema;
    }
    TDBTreeNode* Folder(const QString& schema, const QString& folder) const
    {
        return ChildNamed(Schema(schema), folder);
    }

    MainDataTestKit::DataModuleFixture fixture;
    TMainData* data = nullptr;
    std::unique_ptr<TDatabaseExplorerForm> form;
};

} // namespace DatabaseExplorerTestKit
