#pragma once
#include <QAbstractItemModel>
#include <QIcon>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// The node kinds of the database explorer's schema tree. Value 7 is not used.
enum TDBNodeType : quint8 {
    ntFavorites = 0,
    ntDatabase = 1,
    ntSchema = 2,
    ntTableFolder = 3,
    ntViewFolder = 4,
    ntSynonymFolder = 5,
    ntProcFolder = 6,
    ntTable = 8,
    ntView = 9,
    ntSynonym = 10,
    ntProcedure = 11,
};

// What one node of the schema tree stands for.
struct TDBTreeData {
    QString SchemaName; // as the provider reports it; empty for roots and the default schema
    QString ObjectName; // the text shown: object name, schema display name or caption
    TDBNodeType NodeType = ntDatabase;
    QString Filter;     // name filter of an object folder; empty: none
};

// Caption of a root or folder kind; empty for kinds named after their object.
QString DBNodeCaption(TDBNodeType type);
// Kinds 0 to 6 show an expand mark before anything is read; 8 to 11 are leaves.
bool DBNodeHasChildrenMark(TDBNodeType type);
// Folder kinds 3 to 6.
bool IsDBObjectFolder(TDBNodeType type);

// One node of the tree: its data and its children, owned.
struct TDBTreeNode {
    TDBTreeData Data;
    TDBTreeNode* Parent = nullptr;
    std::vector<std::unique_ptr<TDBTreeNode>> Children;
    int Row = 0;
    // The node shows a single "読み込み中..." child while its load waits for the connection.
    bool Placeholder = false;
};

// The schema tree as a model of its own: every node holds its record; texts and images follow
// the record. Children are replaced in one insert bracket, so a view repaints once per load.
// Decoration and the schema image are asked of the window through the image callback.
class TDBTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TDBTreeModel(QObject* parent = nullptr);
    ~TDBTreeModel() override;

    // Removes every node.
    void Clear();
    // Adds a top-level node.
    TDBTreeNode* AddRoot(const TDBTreeData& data);
    // Removes the node's children (its expand mark stays).
    void RemoveChildren(TDBTreeNode* node);
    // Appends the children in one insert bracket.
    void AddChildren(TDBTreeNode* node, std::vector<TDBTreeData>&& children);
    // Replaces the children by the single "読み込み中..." child, unless it is there already.
    void ShowLoading(TDBTreeNode* node);
    // Tells views that the node's text or image changed.
    void Repaint(TDBTreeNode* node);

    TDBTreeNode* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const TDBTreeNode* node) const;
    int RootCount() const { return int(m_roots.size()); }
    TDBTreeNode* Root(int row) const { return m_roots[size_t(row)].get(); }

    // The text a node shows: "%s [%s]" for a filtered folder, else its ObjectName.
    static QString NodeText(const TDBTreeData& data);

    // Image index of a node (the window decides the schema images).
    std::function<int(const TDBTreeData&)> ImageIndexOf;
    QList<QIcon> Images;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const std::vector<std::unique_ptr<TDBTreeNode>>& ChildrenOf(const TDBTreeNode* node) const;
    std::vector<std::unique_ptr<TDBTreeNode>> m_roots;
};
