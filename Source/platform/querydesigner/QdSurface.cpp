/*
 * Builds the query designer widget: an object tree, a scene of source boxes and link lines, a
 * DISTINCT check box and a grid of output rows, all showing the single TQdQuery held in m_query.
 * Every edit changes m_query first and then rebuilds the affected view. RebuildDiagram recreates
 * all boxes and lines from Sources and Links, RebuildGrid recreates all rows from Columns, and
 * Changed emits QueryChanged. m_updating is raised while the views are filled from the model, so
 * that their own change signals are not read back as edits. Optional callbacks let the caller
 * decide how field expressions and source references are written, and which statement reads an
 * object's fields.
 */
#include "platform/querydesigner/QdSurface.h"

#include "platform/querydesigner/QdAddObjectDialog.h"
#include "platform/querydesigner/QdDatasourcePropsDialog.h"
#include "platform/querydesigner/QdLanguage.h"
#include "platform/querydesigner/QdLinkPropsDialog.h"
#include "platform/querydesigner/QdSourceBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>
#include <set>

namespace {

// The role under which a tree item keeps its object: schema and name.
constexpr int ObjectRole = Qt::UserRole;
// A folder item keeps its schema and kind under KindRole, which FillFolder uses to pick its
// objects.
constexpr int KindRole = Qt::UserRole + 2;
// This MIME type carries a dragged object from the tree to the diagram view.
const char* const ObjectMime = "application/x-quillet-designer-object";

// The fixed columns of the grid; the "または..." columns follow.
enum TGridColumn { gcOutput, gcExpression, gcAlias, gcSortType, gcSortOrder, gcGroupBy, gcCriteria, gcFirstOr };

class TQdMetadataTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override
    {
        // Only the first selected item is dragged. The root, schema and folder items have no
        // object, so they start no drag.
        if (items.isEmpty() || items[0]->data(0, ObjectRole).isNull())
            return nullptr;
        auto* data = new QMimeData;
        // Schema and name are joined by a newline; the drop handler splits them again and needs
        // exactly two parts.
        data->setData(QLatin1String(ObjectMime), items[0]->data(0, ObjectRole).toStringList().join(u'\n').toUtf8());
        return data;
    }
};

} // namespace

TQdSurface::TQdSurface(TQdMetadataContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container)
{
    m_tree = new TQdMetadataTree(this);
    m_tree->setHeaderHidden(true);
    m_tree->setDragEnabled(true);
    m_tree->setMinimumWidth(200);
    // Folders get their objects when they are first expanded.
    connect(m_tree, &QTreeWidget::itemExpanded, this, &TQdSurface::FillFolder);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const QStringList object = item->data(0, ObjectRole).toStringList();
        // Only object items carry a two-element list, so double-clicking a folder adds nothing.
        if (object.size() == 2)
            AddObject({object[0], object[1]});
    });

    m_scene = new QGraphicsScene(this);
    m_view = new QGraphicsView(m_scene, this);
    m_view->setAcceptDrops(true);
    // The filter handles the viewport's drag, drop, double-click and context menu events in
    // eventFilter.
    m_view->viewport()->installEventFilter(this);
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_hint = new QGraphicsTextItem(QdText("TQueryDesignerForm", "lDiagramHint.Caption"));
    m_hint->setDefaultTextColor(Qt::gray);
    m_hint->setTextWidth(400);
    m_hint->setPos(20, 20);
    // The hint takes no mouse buttons, so clicks pass through it to the diagram.
    m_hint->setAcceptedMouseButtons(Qt::NoButton);
    m_scene->addItem(m_hint);

    m_grid = new QTableWidget(this);
    m_grid->setMinimumHeight(150);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    connect(m_grid, &QTableWidget::cellChanged, this, [this](int row, int) {
        // RebuildGrid raises m_updating while it fills the cells, so only the user's edits are
        // read back.
        if (!m_updating)
            ReadGridRow(row);
    });

    m_distinct = new QCheckBox(QdText("TQueryDesignerForm", "cbDistinct.Caption"), this);
    connect(m_distinct, &QCheckBox::toggled, this, [this](bool on) {
        if (m_updating)
            return;
        m_query.Distinct = on;
        Changed();
    });

    auto* diagramArea = new QWidget(this);
    auto* diagramLayout = new QVBoxLayout(diagramArea);
    diagramLayout->setContentsMargins(0, 0, 0, 0);
    diagramLayout->addWidget(m_view);
    diagramLayout->addWidget(m_distinct);
    auto* top = new QSplitter(Qt::Horizontal, this);
    top->addWidget(m_tree);
    top->addWidget(diagramArea);
    top->setStretchFactor(1, 1);
    top->setSizes({200, 600});
    auto* whole = new QSplitter(Qt::Vertical, this);
    whole->addWidget(top);
    whole->addWidget(m_grid);
    whole->setStretchFactor(0, 1);
    whole->setSizes({350, 150});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(whole);
    // At first the grid holds only the empty row that takes a new expression.
    RebuildGrid();
}

TQdSurface::~TQdSurface() = default;

void TQdSurface::SetFieldExpression(std::function<QString(const TQdDataSource&, const QString&)> expression)
{
    m_fieldExpression = std::move(expression);
}

void TQdSurface::SetSelectAll(std::function<QString(const TQdObjectName&)> selectAll)
{
    m_selectAll = std::move(selectAll);
}

void TQdSurface::SetSourceReference(std::function<QString(const TQdDataSource&)> reference)
{
    m_sourceReference = std::move(reference);
}

void TQdSurface::SetQuery(const TQdQuery& query)
{
    m_query = query;
    // Without the flag, setChecked would fire toggled, which writes Distinct back and reports the
    // load as a change. SetQuery itself never calls Changed.
    m_updating = true;
    m_distinct->setChecked(m_query.Distinct);
    m_updating = false;
    RebuildDiagram();
    RebuildGrid();
}

void TQdSurface::RefreshTree()
{
    m_tree->clear();
    // The tree is rebuilt from scratch. Objects with an empty schema hang their folders directly
    // under the root.
    auto* root = new QTreeWidgetItem(m_tree, {QdText("acQBMetadataTreeCurrentDatabase")});
    root->setIcon(0, Image(1));
    QString schema;
    QTreeWidgetItem* schemaItem = nullptr;
    std::set<std::pair<QString, int>> folders;
    for (const TQdMetadataObject& object : m_container.Objects()) {
        // Objects are walked in the container's order, and a schema item is started whenever the
        // schema differs from the previous object's.
        if (!schemaItem || object.Name.Schema != schema) {
            schema = object.Name.Schema;
            schemaItem = schema.isEmpty() ? root : new QTreeWidgetItem(root, {schema});
            schemaItem->setIcon(0, schema.isEmpty() ? Image(1) : Image(2));
        }
        // The set keeps a single folder per schema and kind, so the second table of a schema
        // creates no folder.
        if (!folders.insert({schema, int(object.Kind)}).second)
            continue;
        const bool view = object.Kind == TQdObjectKind::View;
        auto* folder = new QTreeWidgetItem(schemaItem, {view ? QdText("acQBObjectTypeView") : QdText("acQBObjectTypeTable")});
        folder->setData(0, KindRole, QStringList{schema, QString::number(int(object.Kind))});
        folder->setIcon(0, Image(view ? 5 : 4));
        // The indicator shows while the folder is still empty, so the user can expand it and
        // trigger FillFolder.
        folder->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    root->setExpanded(true);
}

// The objects of a folder are made when it first opens, so thousands of tables cost nothing
// until they are looked at.
void TQdSurface::FillFolder(QTreeWidgetItem* folder)
{
    const QStringList kind = folder->data(0, KindRole).toStringList();
    // Only folder items carry a two-element KindRole list. A folder that already has children is
    // left alone, so expanding it again adds nothing.
    if (kind.size() != 2 || folder->childCount() > 0)
        return;
    for (const TQdMetadataObject& object : m_container.Objects()) {
        if (object.Name.Schema != kind[0] || int(object.Kind) != kind[1].toInt())
            continue;
        auto* item = new QTreeWidgetItem(folder, {object.Name.Name});
        item->setIcon(0, Image(object.Kind == TQdObjectKind::View ? 9 : 8));
        item->setData(0, ObjectRole, QStringList{object.Name.Schema, object.Name.Name});
    }
}

void TQdSurface::AddObject(const TQdObjectName& object)
{
    AddObjectWith(object, m_addRelations);
}

void TQdSurface::AddObjects(const std::vector<TQdObjectName>& objects, bool addRelations)
{
    for (const TQdObjectName& object : objects)
        AddObjectWith(object, addRelations);
}

void TQdSurface::AddObjectWith(const TQdObjectName& object, bool addRelations)
{
    QStringList fields;
    // Fields are read before the source is added, so a failed read leaves the query unchanged.
    try {
        fields = m_container.Fields(object, m_selectAll);
    } catch (const std::exception& error) {
        // A table dropped since the metadata was read, or the connection lost.
        const QString sql = m_selectAll ? m_selectAll(object) : object.Name;
        const QString message = QStringList{QdText("acQBErrorExecQuery.0"), QdFormat(QdText("acQBErrorExecQuery.1"), {sql}),
                                            QdText("acQBErrorExecQuery.2"),
                                            QdFormat(QdText("acQBErrorExecQuery.3"), {QString::fromUtf8(error.what())})}
                                    .join(u'\n');
        // With no reporter set, the failure shows nothing.
        if (m_reportError)
            m_reportError(message);
        return;
    }
    const int id = m_query.AddSource(object, fields).Id;
    if (addRelations) {
        // For each relation of the new object, one link is added per column pair. Pairs are
        // matched by position, up to the shorter column list.
        for (const TQdRelation& relation : m_container.Relations(object)) {
            const bool referencing = relation.Referencing == object;
            const TQdObjectName& other = referencing ? relation.Referenced : relation.Referencing;
            for (const TQdDataSource& source : m_query.Sources) {
                if (source.Id == id || !(source.Object == other))
                    continue;
                for (qsizetype i = 0; i < relation.ReferencedColumns.size() && i < relation.ReferencingColumns.size(); ++i) {
                    // The referenced columns always go on the left. If the new object is the
                    // referencing one, the existing source becomes the left side.
                    if (referencing)
                        m_query.Link(source.Id, relation.ReferencedColumns[i], id, relation.ReferencingColumns[i]);
                    else
                        m_query.Link(id, relation.ReferencedColumns[i], source.Id, relation.ReferencingColumns[i]);
                }
                // Only the first source of the related object is linked, even when that object
                // stands in the diagram twice.
                break;
            }
        }
    }
    // The grid is not rebuilt, because adding a source adds no rows.
    RebuildDiagram();
    Changed();
}

void TQdSurface::RemoveSource(int id)
{
    const TQdDataSource* source = m_query.Source(id);
    if (!source)
        return;
    // The reference is read while the source still exists, so the grid rows written with it are
    // removed too.
    m_query.RemoveSource(id, SourceReference(id));
    RebuildDiagram();
    RebuildGrid();
    Changed();
}

void TQdSurface::LinkFields(int left, const QString& leftField, int right, const QString& rightField)
{
    // Links from a source to itself, and links naming unknown ids, are ignored.
    if (left == right || !m_query.Source(left) || !m_query.Source(right))
        return;
    m_query.Link(left, leftField, right, rightField);
    RebuildDiagram();
    Changed();
}

void TQdSurface::RemoveLink(std::size_t index)
{
    if (index >= m_query.Links.size())
        return;
    // Line items are numbered by link index; the rebuild below renumbers them after the erase.
    m_query.Links.erase(m_query.Links.begin() + qsizetype(index));
    RebuildDiagram();
    Changed();
}

QString TQdSurface::FieldExpression(int source, const QString& field) const
{
    const TQdDataSource* s = m_query.Source(source);
    if (!s)
        return QString();
    // Without a callback the expression is reference.field: "o.id" for alias o, or "Orders.id"
    // when there is no alias.
    if (m_fieldExpression)
        return m_fieldExpression(*s, field);
    return ReferenceOf(*s) + u'.' + field;
}

QString TQdSurface::ReferenceOf(const TQdDataSource& source) const
{
    if (m_sourceReference)
        return m_sourceReference(source);
    // The default reference leaves out the schema, so sales.Orders without an alias is referred to
    // as Orders.
    return source.HasAlias() ? source.Alias : source.Object.Name;
}

QString TQdSurface::SourceReference(int id) const
{
    const TQdDataSource* source = m_query.Source(id);
    return source ? ReferenceOf(*source) : QString();
}

bool TQdSurface::IsFieldOutput(int source, const QString& field) const
{
    const QString expression = FieldExpression(source, field);
    // A field counts as output only when a row with exactly its expression has Output set; a row
    // that writes the field differently does not tick it.
    for (const TQdColumn& column : m_query.Columns) {
        if (column.Output && column.Expression == expression)
            return true;
    }
    return false;
}

void TQdSurface::SetFieldOutput(int source, const QString& field, bool output)
{
    const QString expression = FieldExpression(source, field);
    if (TQdColumn* column = m_query.FindColumn(expression)) {
        column->Output = output;
        // Unticking keeps a row that still sorts, groups or filters, and only clears its Output
        // flag. An otherwise empty row is removed, together with every other row that has the same
        // expression.
        if (!output && column->Criteria.isEmpty() && column->OrCriteria.join(QString()).isEmpty()
            && column->SortType == TQdSortType::None && !column->GroupBy)
            std::erase_if(m_query.Columns, [&](const TQdColumn& c) { return c.Expression == expression; });
    } else if (output) {
        TQdColumn added;
        added.Expression = expression;
        m_query.Columns.push_back(added);
    }
    // Boxes repaint to show the new tick.
    for (TQdSourceBox* box : m_boxes)
        box->update();
    RebuildGrid();
    Changed();
}

TQdSourceBox* TQdSurface::Box(int source) const
{
    for (TQdSourceBox* box : m_boxes) {
        if (box->SourceId() == source)
            return box;
    }
    return nullptr;
}

void TQdSurface::RebuildDiagram()
{
    // Every line and box is deleted and made again from the model, so no box pointer survives a
    // rebuild. A box's own handlers must not touch the box after calling something that leads
    // here.
    for (QGraphicsLineItem* line : m_lines)
        delete line;
    m_lines.clear();
    for (TQdSourceBox* box : m_boxes)
        delete box;
    m_boxes.clear();
    // An empty diagram says how it is filled.
    m_hint->setVisible(m_query.Sources.empty());
    for (const TQdDataSource& source : m_query.Sources) {
        auto* box = new TQdSourceBox(this, source.Id);
        m_scene->addItem(box);
        box->setPos(source.Position);
        m_boxes.push_back(box);
    }
    // Line i stands for Links[i], and the index is also stored as item data 0.
    for (std::size_t i = 0; i < m_query.Links.size(); ++i) {
        auto* line = m_scene->addLine(QLineF(), QPen(Qt::darkBlue, 2));
        // Lines sit behind the boxes.
        line->setZValue(-1);
        line->setData(0, qulonglong(i));
        line->setToolTip(QdText("TacLinkPropsForm", "Caption"));
        m_lines.push_back(line);
    }
    UpdateLinkLines();
}

// A line runs from the side of one box's field row to the facing side of the other's.
void TQdSurface::UpdateLinkLines()
{
    // A link whose box is missing keeps a line with no length.
    for (std::size_t i = 0; i < m_lines.size() && i < m_query.Links.size(); ++i) {
        const TQdLink& link = m_query.Links[i];
        TQdSourceBox* left = Box(link.Left);
        TQdSourceBox* right = Box(link.Right);
        if (!left || !right)
            continue;
        // Each end faces the other box's centre, so the line joins the sides the two boxes turn
        // toward each other.
        QPointF a = left->FieldAnchor(link.LeftField, right->sceneBoundingRect().center().x());
        QPointF b = right->FieldAnchor(link.RightField, left->sceneBoundingRect().center().x());
        m_lines[i]->setLine(QLineF(a, b));
        // Outer joins, where either side keeps all its rows, are drawn dashed.
        QPen pen(Qt::darkBlue, 2, link.AllFromLeft || link.AllFromRight ? Qt::DashLine : Qt::SolidLine);
        m_lines[i]->setPen(pen);
    }
}

void TQdSurface::RebuildGrid()
{
    m_updating = true;
    // There is always one OR column more than any row uses, so an empty one is left to type into:
    // rows with at most 2 OR criteria give 3 columns.
    const int orColumns = m_query.OrColumnCount() + 1;
    QStringList headers{QdText("acQBGCSelect"), QdText("acQBGCExpression"), QdText("acQBGCAlias"),
                        QdText("acQBGCSortType"), QdText("acQBGCSortOrder"), QdText("acQBGCGroupBy"),
                        QdText("acQBGCCriteria")};
    for (int i = 0; i < orColumns; ++i)
        headers << QdText("acQBGCOr");
    m_grid->clear();
    m_grid->setColumnCount(int(headers.size()));
    m_grid->setHorizontalHeaderLabels(headers);
    // One empty row at the end takes a new expression.
    m_grid->setRowCount(int(m_query.Columns.size()) + 1);
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        // The extra last row uses a default column, so it shows empty and unchecked.
        const TQdColumn column = row < int(m_query.Columns.size()) ? m_query.Columns[std::size_t(row)] : TQdColumn();
        const bool filled = row < int(m_query.Columns.size());
        auto* output = new QTableWidgetItem;
        output->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        output->setCheckState(filled && column.Output ? Qt::Checked : Qt::Unchecked);
        m_grid->setItem(row, gcOutput, output);
        m_grid->setItem(row, gcExpression, new QTableWidgetItem(column.Expression));
        m_grid->setItem(row, gcAlias, new QTableWidgetItem(column.Alias));
        auto* sort = new QComboBox(m_grid);
        sort->addItems({QString(), QdText("acQBSortTypeAscending"), QdText("acQBSortTypeDescending")});
        // The combo's index equals the TQdSortType value: 0 is None, 1 is Ascending, 2 is
        // Descending.
        sort->setCurrentIndex(int(column.SortType));
        // The lambda looks up the combo's row when the signal fires, because rows shift when
        // others are removed. It does nothing while m_updating is set.
        connect(sort, &QComboBox::currentIndexChanged, this, [this, sort] {
            for (int r = 0; r < m_grid->rowCount(); ++r)
                if (m_grid->cellWidget(r, gcSortType) == sort && !m_updating)
                    ReadGridRow(r);
        });
        m_grid->setCellWidget(row, gcSortType, sort);
        // A sort order of 0 shows as an empty cell.
        m_grid->setItem(row, gcSortOrder, new QTableWidgetItem(column.SortOrder > 0 ? QString::number(column.SortOrder) : QString()));
        auto* group = new QTableWidgetItem;
        group->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        group->setCheckState(column.GroupBy ? Qt::Checked : Qt::Unchecked);
        m_grid->setItem(row, gcGroupBy, group);
        m_grid->setItem(row, gcCriteria, new QTableWidgetItem(column.Criteria));
        for (int i = 0; i < orColumns; ++i)
            m_grid->setItem(row, gcFirstOr + i, new QTableWidgetItem(column.OrCriteria.value(i)));
    }
    m_grid->resizeColumnToContents(gcOutput);
    m_grid->setColumnWidth(gcExpression, 150);
    m_updating = false;
}

// A row edited in the grid goes back into the design; an emptied expression removes its row.
void TQdSurface::ReadGridRow(int row)
{
    const auto text = [this, row](int column) {
        const QTableWidgetItem* item = m_grid->item(row, column);
        // A missing item reads as empty text.
        return item ? item->text() : QString();
    };
    TQdColumn column;
    column.Output = m_grid->item(row, gcOutput) && m_grid->item(row, gcOutput)->checkState() == Qt::Checked;
    column.Expression = text(gcExpression).trimmed();
    column.Alias = text(gcAlias).trimmed();
    if (auto* sort = qobject_cast<QComboBox*>(m_grid->cellWidget(row, gcSortType)))
        column.SortType = TQdSortType(std::max(0, sort->currentIndex()));
    // A sort order that is not a number reads as 0, which keeps the row order.
    column.SortOrder = text(gcSortOrder).toInt();
    column.GroupBy = m_grid->item(row, gcGroupBy) && m_grid->item(row, gcGroupBy)->checkState() == Qt::Checked;
    column.Criteria = text(gcCriteria);
    for (int i = gcFirstOr; i < m_grid->columnCount(); ++i)
        column.OrCriteria << text(i);
    // Trailing blank OR criteria are dropped so that they do not widen the grid. Blank criteria
    // before a filled one stay in their places.
    while (!column.OrCriteria.isEmpty() && column.OrCriteria.back().trimmed().isEmpty())
        column.OrCriteria.removeLast();

    const bool newRow = row >= int(m_query.Columns.size());
    // Edits to the empty last row are stored only once it has an expression.
    if (newRow && column.Expression.isEmpty())
        return;
    if (newRow) {
        // A new row is always an output row, whatever its check box shows.
        column.Output = true;
        m_query.Columns.push_back(column);
    } else if (column.Expression.isEmpty()) {
        // Erasing by row index relies on grid rows matching Columns one to one, which each rebuild
        // restores.
        m_query.Columns.erase(m_query.Columns.begin() + row);
    } else {
        m_query.Columns[std::size_t(row)] = column;
    }
    // The grid is reshaped when a row is added or removed, or when the needed OR column count
    // changes. Typing into the third and last OR column raises OrColumnCount to 3, which needs 7 +
    // 4 = 11 columns instead of 10.
    const bool reshaped = newRow || column.Expression.isEmpty() || m_grid->columnCount() != gcFirstOr + m_query.OrColumnCount() + 1;
    if (reshaped) {
        // Rebuilding inside the grid's own signal would delete the item being edited.
        QMetaObject::invokeMethod(this, [this] { RebuildGrid(); }, Qt::QueuedConnection);
    }
    // The ticks in the boxes follow the Output and Expression of the edited row.
    for (TQdSourceBox* box : m_boxes)
        box->update();
    Changed();
}

void TQdSurface::EditLink(std::size_t index)
{
    if (index >= m_query.Links.size())
        return;
    const TQdLink& link = m_query.Links[index];
    const TQdDataSource* left = m_query.Source(link.Left);
    const TQdDataSource* right = m_query.Source(link.Right);
    if (!left || !right)
        return;
    TQdLinkPropsDialog dialog(link, *left, *right, this);
    // The index is checked again after the modal loop, before the dialog's values are written into
    // the link.
    if (dialog.exec() != QDialog::Accepted || index >= m_query.Links.size())
        return;
    dialog.ApplyTo(m_query.Links[index]);
    UpdateLinkLines();
    Changed();
}

void TQdSurface::EditSource(int id)
{
    const TQdDataSource* source = m_query.Source(id);
    if (!source)
        return;
    TQdDatasourcePropsDialog dialog(*source, this);
    // A rejected alias shows the error and reopens the dialog, until an accepted alias or a cancel
    // ends the loop.
    while (dialog.exec() == QDialog::Accepted) {
        if (SetSourceAlias(id, dialog.Alias()))
            return;
    }
}

bool TQdSurface::SetSourceAlias(int id, const QString& alias)
{
    const TQdDataSource* source = m_query.Source(id);
    if (!source)
        return false;
    // Setting the same alias again counts as success and changes nothing.
    if (alias == source->Alias)
        return true;
    // The new reference is worked out on a copy, so that it can be checked against the other
    // sources before anything changes.
    TQdDataSource renamed = *source;
    renamed.Alias = alias;
    const QString newReference = ReferenceOf(renamed);
    for (const TQdDataSource& other : m_query.Sources) {
        // References are compared without case. Renaming to ORDERS fails while another unaliased
        // Orders source exists, and so does clearing the alias of a second Orders copy.
        if (other.Id != id && SourceReference(other.Id).compare(newReference, Qt::CaseInsensitive) == 0) {
            if (m_reportError)
                m_reportError(QdFormat(QdText("acQBBadObjectName"), {alias.isEmpty() ? source->Object.Name : alias}));
            return false;
        }
    }
    // The old reference is read here, before RenameSource changes the alias.
    m_query.RenameSource(id, alias, SourceReference(id), newReference);
    RebuildDiagram();
    RebuildGrid();
    Changed();
    return true;
}

void TQdSurface::ShowAddObjectDialog()
{
    TQdAddObjectDialog dialog(m_container.Objects(), m_addRelations, this);
    // Objects picked in the dialog go through AddObjects, with the dialog's choice about
    // relations.
    connect(&dialog, &TQdAddObjectDialog::AddRequested, this, &TQdSurface::AddObjects);
    dialog.exec();
}

QMenu* TQdSurface::CreateLinkMenu(std::size_t index, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    QAction* properties = menu->addAction(QdText("TacLinkPropsForm", "Caption"));
    menu->setDefaultAction(properties);
    // These actions run directly and name the link by its index, which holds only until the links
    // next change.
    connect(properties, &QAction::triggered, this, [this, index] { EditLink(index); });
    connect(menu->addAction(QdText("acQBRemove")), &QAction::triggered, this, [this, index] { RemoveLink(index); });
    return menu;
}

QMenu* TQdSurface::CreateSourceMenu(int id, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    QAction* properties = menu->addAction(QdText("TacDatasourcePropsForm", "Caption"));
    menu->setDefaultAction(properties);
    // The actions are queued so that EditSource and RemoveSource run after the box's menu has
    // closed and its handler has returned, because both rebuild the diagram and delete the box.
    connect(properties, &QAction::triggered, this, [this, id] { EditSource(id); }, Qt::QueuedConnection);
    connect(menu->addAction(QdText("acQBRemove")), &QAction::triggered, this, [this, id] { RemoveSource(id); },
            Qt::QueuedConnection);
    return menu;
}

QMenu* TQdSurface::CreateDiagramMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    connect(menu->addAction(QdText("acAddObject")), &QAction::triggered, this, &TQdSurface::ShowAddObjectDialog);
    return menu;
}

int TQdSurface::LinkAt(const QPoint& viewportPoint) const
{
    const QPointF at = m_view->mapToScene(viewportPoint);
    // A 6 by 6 square around the point makes thin lines easier to hit; the first link line found
    // among the items there is the one returned.
    for (QGraphicsItem* item : m_scene->items(QRectF(at - QPointF(3, 3), QSizeF(6, 6)))) {
        const auto found = std::find(m_lines.begin(), m_lines.end(), item);
        if (found != m_lines.end())
            return int(found - m_lines.begin());
    }
    return -1;
}

bool TQdSurface::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        // Only objects from the tree are accepted; anything else falls through to the view.
        if (drag->mimeData()->hasFormat(QLatin1String(ObjectMime))) {
            drag->acceptProposedAction();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList object = QString::fromUtf8(drop->mimeData()->data(QLatin1String(ObjectMime))).split(u'\n');
        if (object.size() == 2) {
            AddObject({object[0], object[1]});
            // The source just added is the last one, so its rebuilt box moves to the drop point,
            // and the model takes that position.
            if (!m_boxes.empty()) {
                m_boxes.back()->setPos(m_view->mapToScene(drop->position().toPoint()));
                m_query.Sources.back().Position = m_boxes.back()->pos();
                UpdateLinkLines();
            }
            drop->acceptProposedAction();
            return true;
        }
        break;
    }
    case QEvent::MouseButtonDblClick: {
        const int link = LinkAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // A double-click on a line opens its properties; a double-click anywhere else goes on to
        // the view.
        if (link >= 0) {
            EditLink(std::size_t(link));
            return true;
        }
        break;
    }
    case QEvent::ContextMenu: {
        // A box shows its own menu; a link line and the empty diagram show theirs here.
        auto* request = static_cast<QContextMenuEvent*>(event);
        const int link = LinkAt(request->pos());
        std::unique_ptr<QMenu> menu;
        if (link >= 0)
            menu.reset(CreateLinkMenu(std::size_t(link), this));
        else if (!dynamic_cast<TQdSourceBox*>(m_view->itemAt(request->pos())))
            menu.reset(CreateDiagramMenu(this));
        if (!menu)
            break;
        menu->exec(request->globalPos());
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TQdSurface::Changed()
{
    // Changes made while the views are filled from the model are not reported.
    if (!m_updating)
        emit QueryChanged();
}
