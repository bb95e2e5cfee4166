// The database explorer's column list: its view and the insertion buttons under it, the columns
// or parameters of the focused object, type names, checks, and the list's mouse and keys.
#include "explorers/DatabaseExplorerFormM.h"

#include "core/AppOption.h"
#include "core/MainDataM.h"
#include "platform/ado/AdoField.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The column list hands double clicks and keys to the window first.
class TColumnListView : public QTreeView {
public:
    // Keeps a reference to the form; the view is created inside the form's own panel.
    TColumnListView(TDatabaseExplorerForm& form, QWidget* parent) : QTreeView(parent), m_form(form) {}

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // The index is taken from the click position before the base handler runs.
        const QModelIndex index = indexAt(event->position().toPoint());
        // A double click on the check box is two clicks on it, not an insertion.
        QTreeView::mouseDoubleClickEvent(event);
        // The form ignores row 0, the all-items row, so a double click there adds nothing.
        if (index.isValid())
            m_form.ColumnTreeDblClick(index, event->modifiers());
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // The form takes Insert, Return and Enter whenever a row is current; any other key, or no
        // current row, gets the tree view's default handling.
        if (m_form.ColumnTreeKeyDown(event->key(), event->modifiers()))
            return;
        QTreeView::keyPressEvent(event);
    }

private:
    TDatabaseExplorerForm& m_form;
};

// Setting points at the ApplicationOption flag that holds the button's checked state.
struct TInsertionButtonSpec {
    const char* Name;
    const char16_t* Caption;
    const char16_t* Hint;
    bool TApplicationOption::*Setting;
};

// Table order is button order: entry i fills m_incButtons[i], and ReadInsertionButtons and
// WriteInsertionButtons walk indices 0 to 4 of both in step.
constexpr TInsertionButtonSpec kInsertionButtons[] = {
    {"ExpIncSchemaNameButton", u"S", u"スキーマ名を付ける", &TApplicationOption::DBExpIncSchemaName},
    {"ExpIncTableNameButton", u"T", u"テーブル名を付ける", &TApplicationOption::DBExpIncTableName},
    {"ExpIncQuoteButton", u"Q", u"引用符で括る", &TApplicationOption::DBExpIncQuote},
    {"ExpIncCommaButton", u",", u"カンマを付ける", &TApplicationOption::DBExpIncComma},
    {"ExpIncReturnButton", u"CR", u"改行を付ける", &TApplicationOption::DBExpIncReturn},
};

// ADO's names of its type codes, for providers whose own names could not be read.
QString AdoTypeName(int code)
{
    // Any code not listed, such as the -1 used when a rowset lacks DATA_TYPE, gives "UnKnown".
    switch (code) {
    case 0: return QStringLiteral("Empty");
    case 2: return QStringLiteral("SmallInt");
    case 3: return QStringLiteral("Integer");
    case 4: return QStringLiteral("Single");
    case 5: return QStringLiteral("Double");
    case 6: return QStringLiteral("Currency");
    case 7: return QStringLiteral("Date");
    case 8: return QStringLiteral("BSTR");
    case 9: return QStringLiteral("IDispatch");
    case 10: return QStringLiteral("Error");
    case 11: return QStringLiteral("Boolean");
    case 12: return QStringLiteral("Variant");
    case 13: return QStringLiteral("IUnknown");
    case 14: return QStringLiteral("Decimal");
    case 16: return QStringLiteral("TinyInt");
    case 17: return QStringLiteral("UnsignedTinyInt");
    case 18: return QStringLiteral("UnsignedSmallInt");
    case 19: return QStringLiteral("UnsignedInt");
    case 20: return QStringLiteral("BigInt");
    case 21: return QStringLiteral("UnsignedBigInt");
    case 64: return QStringLiteral("FileTime");
    case 72: return QStringLiteral("GUID");
    case 128: return QStringLiteral("Binary");
    case 129: return QStringLiteral("Char");
    case 130: return QStringLiteral("WChar");
    case 131: return QStringLiteral("Numeric");
    case 132: return QStringLiteral("UserDefined");
    case 133: return QStringLiteral("DBDate");
    case 134: return QStringLiteral("DBTime");
    case 135: return QStringLiteral("DBTimeStamp");
    case 136: return QStringLiteral("Chapter");
    case 137: return QStringLiteral("DBFileTime");
    case 138: return QStringLiteral("PropVariant");
    case 139: return QStringLiteral("VarNumeric");
    case 200: return QStringLiteral("VarChar");
    case 201: return QStringLiteral("LongVarChar");
    case 202: return QStringLiteral("VarWChar");
    case 203: return QStringLiteral("LongVarWChar");
    case 204: return QStringLiteral("VarBinary");
    case 205: return QStringLiteral("LongVarBinary");
    default: return QStringLiteral("UnKnown");
    }
}

// A number field of the current row, or -1 when the field is null or the rowset lacks it.
int OptionalNumber(const TAdoField* field)
{
    // The 64-bit value is narrowed to int.
    return field && !field->IsNull() ? int(field->AsLargeInt()) : -1;
}

} // namespace

// Builds the column tree over m_columnModel and, beneath it, the five insertion toggles followed
// by m_sendCheckedButton. This must run before ReadInsertionButtons or WriteInsertionButtons,
// which use m_incButtons.
QWidget* TDatabaseExplorerForm::CreateColumnList(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    m_columnModel = new TDBColumnListModel(this);
    m_columnTree = new TColumnListView(*this, panel);
    m_columnTree->setObjectName(QStringLiteral("ColumnTree"));
    m_columnTree->setRootIsDecorated(false);
    m_columnTree->setUniformRowHeights(true);
    m_columnTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_columnTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_columnTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_columnTree->setModel(m_columnModel);
    m_columnTree->header()->resizeSection(0, 120);
    m_columnTree->header()->resizeSection(1, 80);
    m_columnTree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position is in viewport coordinates, hence the mapping. No menu appears until
    // m_columnItemPopupMenu is set.
    connect(m_columnTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        if (m_columnItemPopupMenu)
            m_columnItemPopupMenu->popup(m_columnTree->viewport()->mapToGlobal(position));
    });
    layout->addWidget(m_columnTree);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(1);
    int index = 0;
    for (const TInsertionButtonSpec& spec : kInsertionButtons) {
        auto* button = new QToolButton(panel);
        button->setObjectName(QLatin1String(spec.Name));
        button->setText(QString::fromUtf16(spec.Caption));
        button->setToolTip(QString::fromUtf16(spec.Hint));
        button->setCheckable(true);
        button->setAutoRaise(true);
        buttons->addWidget(button);
        m_incButtons[index++] = button;
    }
    m_sendCheckedButton = new QToolButton(panel);
    m_sendCheckedButton->setObjectName(QStringLiteral("SendCheckedButton"));
    m_sendCheckedButton->setAutoRaise(true);
    buttons->addWidget(m_sendCheckedButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    return panel;
}

void TDatabaseExplorerForm::ReadInsertionButtons()
{
    // Copies each flag from ApplicationOption into its button through the member pointer in
    // kInsertionButtons.
    for (int i = 0; i < 5; ++i)
        m_incButtons[i]->setChecked(ApplicationOption.*kInsertionButtons[i].Setting);
}

void TDatabaseExplorerForm::WriteInsertionButtons()
{
    // The reverse of ReadInsertionButtons: each button's checked state is stored into its flag.
    for (int i = 0; i < 5; ++i)
        ApplicationOption.*kInsertionButtons[i].Setting = m_incButtons[i]->isChecked();
}

QString TDatabaseExplorerForm::DataTypeName(int code) const
{
    // A provider may name only some of the codes its columns report (SQLite names its storage
    // classes, not INTEGER's code or DATE's): the others keep ADO's name rather than "UnKnown".
    const auto name = TypeNamesLoaded ? TypeNames.constFind(code) : TypeNames.constEnd();
    return name != TypeNames.constEnd() ? *name : AdoTypeName(code);
}

void TDatabaseExplorerForm::ShowObjectColumns()
{
    const TDBTreeNode* node = FocusedNode();
    // Nodes of any kind other than table, view or procedure, or no connection, leave the list as
    // it was.
    if (!node || !MainData || !MainData->IsConnected())
        return;
    const TDBTreeData& object = node->Data;
    if (object.NodeType != ntTable && object.NodeType != ntView && object.NodeType != ntProcedure)
        return;
    // The list waits for a statement that runs on the connection, as the tree's loads do.
    if (ConnectionBusy()) {
        // The request is only flagged, and m_pendingTimer is started unless it is already running.
        m_pendingColumns = true;
        if (!m_pendingTimer->isActive())
            m_pendingTimer->start();
        return;
    }
    m_pendingColumns = false;
    QString nameField;
    if (object.NodeType == ntProcedure) {
        MainData->OpenProcedureParameters(object.SchemaName, object.ObjectName);
        // ColumnListKind records whether the rows are parameters (1) or columns (0).
        ColumnListKind = 1;
        nameField = QStringLiteral("PARAMETER_NAME");
    } else {
        MainData->OpenColumns(object.SchemaName, object.ObjectName);
        ColumnListKind = 0;
        nameField = QStringLiteral("COLUMN_NAME");
    }
    TAdoDataSet& rowset = *MainData->SchemaDataSet();
    std::vector<TColumnData> columns;
    // Counts one past the model's all-items row 0: it ends at the number of columns read plus one.
    ColumnRowIndex = 1;
    if (rowset.Active()) {
        // Moving to the last record precedes RecordCount; a negative count reserves nothing.
        rowset.Last();
        columns.reserve(size_t(std::max<qint64>(rowset.RecordCount(), 0)));
        // The name column is required. FindField may give null for the others, which
        // OptionalNumber, the type check and the nullable check turn into -1 or the defaults.
        const TAdoField* name = rowset.FieldByName(nameField);
        const TAdoField* type = rowset.FindField(QStringLiteral("DATA_TYPE"));
        const TAdoField* length = rowset.FindField(QStringLiteral("CHARACTER_MAXIMUM_LENGTH"));
        const TAdoField* precision = rowset.FindField(QStringLiteral("NUMERIC_PRECISION"));
        const TAdoField* scale = rowset.FindField(QStringLiteral("NUMERIC_SCALE"));
        const TAdoField* nullable = rowset.FindField(QStringLiteral("IS_NULLABLE"));
        for (rowset.First(); !rowset.Eof(); rowset.Next()) {
            TColumnData column;
            // A column counts as nullable when IS_NULLABLE is missing or null.
            column.Nullable = true;
            column.Name = name->AsString();
            column.DataType = DataTypeName(type ? int(type->AsLargeInt()) : -1);
            column.Length = OptionalNumber(length);
            column.Precision = OptionalNumber(precision);
            column.Scale = OptionalNumber(scale);
            if (nullable && !nullable->IsNull())
                column.Nullable = nullable->AsBoolean();
            columns.push_back(std::move(column));
            ++ColumnRowIndex;
        }
        // The rowset stays open on the object's columns.
        rowset.First();
    }
    // The object is recorded even when the rowset is not active, in which case the list is
    // emptied.
    m_columnObject = object;
    m_columnModel->Reset(std::move(columns));
}

QList<int> TDatabaseExplorerForm::SelectedColumnRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_columnTree->selectionModel()->selectedRows())
        rows << index.row();
    // selectedRows follows the selection's ranges, not row order, so the rows are sorted ascending
    // here.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TDatabaseExplorerForm::SetSelectedColumnsChecked(bool checked)
{
    m_columnModel->SetChecked(SelectedColumnRows(), checked);
}

void TDatabaseExplorerForm::CopyColumn()
{
    const QModelIndex current = m_columnTree->currentIndex();
    // The all-items row names no column.
    if (current.isValid() && current.row() > 0)
        QApplication::clipboard()->setText(m_columnModel->Column(current.row()).Name);
}

void TDatabaseExplorerForm::ColumnTreeDblClick(const QModelIndex& index, Qt::KeyboardModifiers modifiers)
{
    if (!index.isValid() || index.row() == 0)
        return;
    InsertColumnName(m_columnModel->Column(index.row()).Name, modifiers);
    // After an insertion, focus returns to the editor.
    FocusEditor();
}

bool TDatabaseExplorerForm::ColumnTreeKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (key != Qt::Key_Insert && key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    const QModelIndex current = m_columnTree->currentIndex();
    if (!current.isValid())
        return false;
    // On row 0 the key is still taken, with nothing inserted, so the view does not act on it.
    if (current.row() > 0)
        InsertColumnName(m_columnModel->Column(current.row()).Name, modifiers);
    return true;
}
