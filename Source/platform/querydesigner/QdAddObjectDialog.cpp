/*
 * Builds a dialog listing the given metadata objects on a tables page and a views page, with a
 * schema filter above them. FillLists rebuilds both lists whenever the schema choice changes, and
 * each item keeps its schema and name in item data roles. AddSelected reads those roles from the
 * current page's selection and emits AddRequested without closing the dialog, so the user can keep
 * picking. The vector is held by reference and must outlive the dialog.
 */
#include "platform/querydesigner/QdAddObjectDialog.h"

#include "platform/querydesigner/QdLanguage.h"
#include "platform/querydesigner/QdQuery.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <set>

namespace {

// Roles hold the schema and the bare name, which AddSelected reads back whatever the item
// displays.
constexpr int SchemaRole = Qt::UserRole;
constexpr int NameRole = Qt::UserRole + 1;

QString AddObjectText(const char* key)
{
    return QdText("TacAddObjectForm", key);
}

} // namespace

TQdAddObjectDialog::TQdAddObjectDialog(const std::vector<TQdMetadataObject>& objects, bool addRelations,
                                       QWidget* parent)
    : QDialog(parent), m_objects(objects)
{
    setWindowTitle(AddObjectText("Caption"));
    setMinimumSize(430, 430);

    auto* instruction = new QLabel(AddObjectText("pTop.lInstruction.Caption"));
    instruction->setWordWrap(true);
    m_schema = new QComboBox;
    // The first entry carries no data, so currentData() is invalid for it and FillLists applies no
    // filter.
    m_schema->addItem(QdText("acQBAllObjects"));
    // The set sorts the schemas and keeps each only once; objects without a schema appear only
    // under the first entry.
    std::set<QString> schemas;
    for (const TQdMetadataObject& object : objects) {
        if (!object.Name.Schema.isEmpty())
            schemas.insert(object.Name.Schema);
    }
    for (const QString& schema : schemas)
        m_schema->addItem(schema, schema);
    auto* filter = new QFormLayout;
    filter->addRow(AddObjectText("pTop.lFilterBySchema.Caption"), m_schema);

    m_tables = new QListWidget;
    m_views = new QListWidget;
    m_addRelations = new QCheckBox(AddObjectText("pcObjects.tsTables.cbAddFK.Caption"));
    m_addRelations->setChecked(addRelations);
    auto* tablesPage = new QWidget;
    auto* tablesLayout = new QVBoxLayout(tablesPage);
    tablesLayout->addWidget(m_tables);
    tablesLayout->addWidget(m_addRelations);
    m_pages = new QTabWidget;
    m_pages->addTab(tablesPage, AddObjectText("pcObjects.tsTables.Caption"));
    m_pages->addTab(m_views, AddObjectText("pcObjects.tsViews.Caption"));
    for (QListWidget* list : {m_tables, m_views}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Add is enabled only while the visible page has a selection; the tab-change hook below
        // runs the same check after a switch.
        connect(list, &QListWidget::itemSelectionChanged, this,
                [this] { m_add->setEnabled(!CurrentList()->selectedItems().isEmpty()); });
        connect(list, &QListWidget::itemDoubleClicked, this, &TQdAddObjectDialog::AddSelected);
    }

    m_add = new QPushButton(AddObjectText("pBottom.bAdd.Caption"));
    m_add->setDefault(true);
    m_add->setEnabled(false);
    connect(m_add, &QPushButton::clicked, this, &TQdAddObjectDialog::AddSelected);
    auto* close = new QPushButton(AddObjectText("pBottom.bClose.Caption"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_add);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(instruction);
    layout->addLayout(filter);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);

    // The index argument is dropped; FillLists reads the combo's current data itself.
    connect(m_schema, &QComboBox::currentIndexChanged, this, &TQdAddObjectDialog::FillLists);
    connect(m_pages, &QTabWidget::currentChanged, this,
            [this] { m_add->setEnabled(!CurrentList()->selectedItems().isEmpty()); });
    FillLists();
}

QListWidget* TQdAddObjectDialog::CurrentList() const
{
    // Index 1 is the views page, the second tab added.
    return m_pages->currentIndex() == 1 ? m_views : m_tables;
}

void TQdAddObjectDialog::FillLists()
{
    const QVariant chosen = m_schema->currentData();
    m_tables->clear();
    m_views->clear();
    for (const TQdMetadataObject& object : m_objects) {
        if (chosen.isValid() && object.Name.Schema != chosen.toString())
            continue;
        // Without a chosen schema a name shows its schema, so that equal names stay apart.
        auto* item = new QListWidgetItem(chosen.isValid() ? object.Name.Name : QdObjectTitle(object.Name),
                                         List(object.Kind));
        // Creating the item with List(object.Kind) as parent has already placed it on the matching
        // page.
        item->setData(SchemaRole, object.Name.Schema);
        item->setData(NameRole, object.Name.Name);
    }
    // Clearing the lists dropped any selection, so Add stays off until something is picked again.
    m_add->setEnabled(false);
}

void TQdAddObjectDialog::AddSelected()
{
    std::vector<TQdObjectName> chosen;
    QListWidget* list = CurrentList();
    // Rows are walked in order, so objects are emitted in list order, not in the order they were
    // clicked.
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem* item = list->item(row);
        if (item->isSelected())
            chosen.push_back({item->data(SchemaRole).toString(), item->data(NameRole).toString()});
    }
    if (chosen.empty())
        return;
    emit AddRequested(chosen, m_addRelations->isChecked());
    // Clearing the selection fires itemSelectionChanged, which disables Add again.
    list->clearSelection();
}
