/*
 * Keeps the schema tree as owned TDBTreeNode objects and serves them to Qt views as a one-column
 * item model. Each index's internal pointer is the node itself. Each node records its parent and
 * its Row, its position among its siblings, which IndexOf and parent() rely on. Mutators wrap
 * their changes in the matching begin and end calls: whole child lists are removed or appended in
 * one bracket, and ShowLoading swaps them for a single placeholder while a load is pending. Icons
 * come from the ImageIndexOf callback and the Images list the owner sets.
 */
#include "explorers/DBTreeModel.h"

namespace {

struct TNodeKind {
    TDBNodeType Type;
    const char16_t* Caption;
};

// Captions of the roots and folders; the other kinds show their object's name.
constexpr TNodeKind kCaptions[] = {
    {ntFavorites, u"お気に入り"},
    {ntDatabase, u"データベース"},
    {ntTableFolder, u"テーブル"},
    {ntViewFolder, u"ビュー"},
    {ntSynonymFolder, u"シノニム"},
    {ntProcFolder, u"ストアドプロシージャ"},
};

const QString kLoadingText = QStringLiteral("読み込み中...");

} // namespace

QString DBNodeCaption(TDBNodeType type)
{
    // Searches kCaptions linearly; kinds not listed there, such as schemas and objects, give an
    // empty caption.
    for (const TNodeKind& kind : kCaptions)
        if (kind.Type == type)
            return QString::fromUtf16(kind.Caption);
    return QString();
}

bool DBNodeHasChildrenMark(TDBNodeType type)
{
    // Relies on the enum order: every kind up to ntProcFolder (0 to 6) can have children, and the
    // leaf kinds start at 8.
    return type <= ntProcFolder;
}

bool IsDBObjectFolder(TDBNodeType type)
{
    return type >= ntTableFolder && type <= ntProcFolder;
}

TDBTreeModel::TDBTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

TDBTreeModel::~TDBTreeModel() = default;

void TDBTreeModel::Clear()
{
    beginResetModel();
    m_roots.clear();
    endResetModel();
}

TDBTreeNode* TDBTreeModel::AddRoot(const TDBTreeData& data)
{
    const int row = int(m_roots.size());
    beginInsertRows(QModelIndex(), row, row);
    auto node = std::make_unique<TDBTreeNode>();
    node->Data = data;
    // Roots have no Parent; their Row is their position in m_roots.
    node->Row = row;
    m_roots.push_back(std::move(node));
    endInsertRows();
    return m_roots.back().get();
}

void TDBTreeModel::RemoveChildren(TDBTreeNode* node)
{
    if (!node || node->Children.empty())
        return;
    // All children are removed at once, so no sibling's Row needs renumbering; the node itself
    // stays.
    beginRemoveRows(IndexOf(node), 0, int(node->Children.size()) - 1);
    node->Children.clear();
    endRemoveRows();
}

void TDBTreeModel::AddChildren(TDBTreeNode* node, std::vector<TDBTreeData>&& children)
{
    if (!node || children.empty())
        return;
    // New children continue after the existing ones: a node with 2 children that receives 3 more
    // gives them rows 2 to 4.
    const int first = int(node->Children.size());
    beginInsertRows(IndexOf(node), first, first + int(children.size()) - 1);
    node->Children.reserve(node->Children.size() + children.size());
    for (TDBTreeData& data : children) {
        auto child = std::make_unique<TDBTreeNode>();
        child->Data = std::move(data);
        child->Parent = node;
        child->Row = int(node->Children.size());
        node->Children.push_back(std::move(child));
    }
    endInsertRows();
}

void TDBTreeModel::ShowLoading(TDBTreeNode* node)
{
    // Returning early when the placeholder is already the only child spares views a remove and
    // insert of the same row.
    if (!node || (node->Children.size() == 1 && node->Children.front()->Placeholder))
        return;
    RemoveChildren(node);
    beginInsertRows(IndexOf(node), 0, 0);
    auto child = std::make_unique<TDBTreeNode>();
    child->Data.ObjectName = kLoadingText;
    child->Parent = node;
    child->Placeholder = true;
    // The placeholder keeps the default Row of 0, which matches its position because the children
    // were just removed.
    node->Children.push_back(std::move(child));
    endInsertRows();
}

void TDBTreeModel::Repaint(TDBTreeNode* node)
{
    const QModelIndex index = IndexOf(node);
    // A null node gives an invalid index, and then nothing is sent.
    if (index.isValid())
        emit dataChanged(index, index);
}

TDBTreeNode* TDBTreeModel::NodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<TDBTreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TDBTreeModel::IndexOf(const TDBTreeNode* node) const
{
    return node ? createIndex(node->Row, 0, const_cast<TDBTreeNode*>(node)) : QModelIndex();
}

QString TDBTreeModel::NodeText(const TDBTreeData& data)
{
    // Only object folders show their filter: ObjectName "X" with Filter "A%" shows as "X [A%]".
    if (IsDBObjectFolder(data.NodeType) && !data.Filter.isEmpty())
        return QStringLiteral("%1 [%2]").arg(data.ObjectName, data.Filter);
    return data.ObjectName;
}

const std::vector<std::unique_ptr<TDBTreeNode>>& TDBTreeModel::ChildrenOf(const TDBTreeNode* node) const
{
    return node ? node->Children : m_roots;
}

QModelIndex TDBTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const auto& children = ChildrenOf(NodeOf(parent));
    // Only column 0 exists; an invalid parent addresses the roots through ChildrenOf.
    if (column != 0 || row < 0 || row >= int(children.size()))
        return QModelIndex();
    return createIndex(row, 0, children[size_t(row)].get());
}

QModelIndex TDBTreeModel::parent(const QModelIndex& child) const
{
    const TDBTreeNode* node = NodeOf(child);
    // A root's Parent is null, which IndexOf turns into the invalid index that stands for the top
    // level.
    return node ? IndexOf(node->Parent) : QModelIndex();
}

int TDBTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    return int(ChildrenOf(NodeOf(parent)).size());
}

int TDBTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool TDBTreeModel::hasChildren(const QModelIndex& parent) const
{
    const TDBTreeNode* node = NodeOf(parent);
    if (!node)
        return !m_roots.empty();
    // An unloaded root, schema or folder still reports children, so the view draws an expand mark
    // before anything is read; the placeholder never does.
    return !node->Children.empty() || (!node->Placeholder && DBNodeHasChildrenMark(node->Data.NodeType));
}

QVariant TDBTreeModel::data(const QModelIndex& index, int role) const
{
    const TDBTreeNode* node = NodeOf(index);
    if (!node)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return node->Placeholder ? node->Data.ObjectName : NodeText(node->Data);
    case Qt::DecorationRole: {
        if (node->Placeholder || !ImageIndexOf)
            return QVariant();
        const int image = ImageIndexOf(node->Data);
        // An index outside Images gives no icon, as does an unset callback.
        return image >= 0 && image < Images.size() ? QVariant(Images[image]) : QVariant();
    }
    default:
        return QVariant();
    }
}

Qt::ItemFlags TDBTreeModel::flags(const QModelIndex& index) const
{
    const TDBTreeNode* node = NodeOf(index);
    if (!node)
        return Qt::NoItemFlags;
    // Objects and the waiting child never have children: a view laying out a folder of
    // thousands of objects need not ask any of them for its expansion.
    if (node->Placeholder)
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    // Leaf object kinds 8 to 11 are selectable but never expandable.
    if (!DBNodeHasChildrenMark(node->Data.NodeType))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
