/*
 * Keeps the per-column settings of the data grid and passes their changes on to it. Colour, font,
 * alignment, read-only and the title's caption, alignment and font each own a bit in the column's
 * assigned-value set. A getter returns the stored field only while that bit is set, and otherwise
 * the grid's (or the application's) default. Setters go through SetAssignedValue, which sets the
 * bit and calls Changed; the column forwards this to its collection, which tells the grid unless a
 * BeginUpdate/EndUpdate bracket is open. Adding and deleting items notify the grid separately,
 * through ColumnItemCreated and ColumnItemDestroyed, whatever the update count.
 */
#include "documents/VgDataGridColumns.h"

#include "documents/VgDataGrid.h"

#include <QApplication>
#include <QMenu>
#include <QPalette>

// ---- TVgColumnTitle ----

QString TVgColumnTitle::Caption() const
{
    // The title keeps no flags of its own: it reads and writes the owning column's set, so the
    // column's ResetToDefaults also resets the title's assigned state.
    return (m_column->AssignedValues() & cvTitleCaption) ? m_caption : QString();
}

void TVgColumnTitle::SetCaption(const QString& caption)
{
    m_column->SetAssignedValue(m_caption, caption, cvTitleCaption);
}

Qt::Alignment TVgColumnTitle::Alignment() const
{
    return (m_column->AssignedValues() & cvTitleAlignment) ? m_alignment : Qt::AlignLeft;
}

void TVgColumnTitle::SetAlignment(Qt::Alignment alignment)
{
    m_column->SetAssignedValue(m_alignment, alignment, cvTitleAlignment);
}

QFont TVgColumnTitle::DefaultFont() const
{
    // Without a grid the title falls back to the column's Font(), which may itself fall back to
    // the application font.
    if (TVgDataGrid* grid = m_column->Grid())
        return grid->font();
    return m_column->Font();
}

QFont TVgColumnTitle::Font() const
{
    return (m_column->AssignedValues() & cvTitleFont) ? m_font : DefaultFont();
}

void TVgColumnTitle::SetFont(const QFont& font)
{
    m_column->SetAssignedValue(m_font, font, cvTitleFont);
}

void TVgColumnTitle::ResetToDefaults()
{
    // Clearing the bits is what makes the getters return defaults again; the fields are cleared as
    // well so a later Assign starts clean.
    m_column->MarkAssigned(cvTitleCaption, false);
    m_column->MarkAssigned(cvTitleAlignment, false);
    m_column->MarkAssigned(cvTitleFont, false);
    m_caption.clear();
    m_alignment = Qt::AlignLeft;
    m_font = QFont();
}

void TVgColumnTitle::Assign(const TVgColumnTitle& source)
{
    // Only values the source has actually set are copied; values unset in the source are left as
    // they are here, not reset.
    const TVgColumnValues values = source.m_column->AssignedValues();
    if (values & cvTitleCaption)
        SetCaption(source.Caption());
    if (values & cvTitleAlignment)
        SetAlignment(source.Alignment());
    if (values & cvTitleFont)
        SetFont(source.Font());
}

// ---- TVgColumn ----

TVgColumn::TVgColumn(TVgDataGridColumns* collection) : m_collection(collection)
{
    // Fixed at construction as the item count, which is the slot Add is about to append to; for
    // example, in a collection of 3 it is 3. Move and Delete do not change it.
    m_internalCol = collection ? collection->Count() : 0;
    // Called from the constructor, this virtual call runs TVgColumn's own MakeTitle under C++
    // rules.
    m_title = MakeTitle();
}

TVgColumn::~TVgColumn() = default;

std::unique_ptr<TVgColumnTitle> TVgColumn::MakeTitle()
{
    return std::make_unique<TVgColumnTitle>(this);
}

TVgDataGrid* TVgColumn::Grid() const
{
    return m_collection ? m_collection->Grid() : nullptr;
}

int TVgColumn::Index() const
{
    // A detached column reports -1.
    return m_collection ? m_collection->IndexOf(this) : -1;
}

void TVgColumn::MarkAssigned(TVgColumnValue value, bool on)
{
    m_assignedValues.setFlag(value, on);
}

void TVgColumn::Changed()
{
    if (m_collection)
        m_collection->Changed(this);
}

QColor TVgColumn::DefaultColor() const
{
    if (TVgDataGrid* grid = Grid())
        return grid->Color();
    return QApplication::palette().color(QPalette::Base);
}

QFont TVgColumn::DefaultFont() const
{
    if (TVgDataGrid* grid = Grid())
        return grid->font();
    return QApplication::font();
}

QColor TVgColumn::Color() const
{
    return (m_assignedValues & cvColor) ? m_color : DefaultColor();
}

void TVgColumn::SetColor(const QColor& color)
{
    SetAssignedValue(m_color, color, cvColor);
}

void TVgColumn::SetLimitToList(bool on)
{
    m_limitToList = on;
}

void TVgColumn::SetEditMask(const QString& mask)
{
    m_editMask = mask;
}

void TVgColumn::SetMaxLength(int length)
{
    // Negative lengths clamp to 0, which the cell editor treats as no limit.
    m_maxLength = std::max(length, 0);
}

// Notifies only on a real change, like the other setters that call Changed.
void TVgColumn::SetFormat(TVgColumnFormat format)
{
    if (m_format == format)
        return;
    m_format = format;
    m_displayMask.clear(); // a mask of the old format would not fit the new one
    Changed();
}

void TVgColumn::SetDisplayMask(const QString& mask)
{
    if (m_displayMask == mask)
        return;
    m_displayMask = mask;
    Changed();
}

QFont TVgColumn::Font() const
{
    return (m_assignedValues & cvFont) ? m_font : DefaultFont();
}

void TVgColumn::SetFont(const QFont& font)
{
    SetAssignedValue(m_font, font, cvFont);
}

QStringList& TVgColumn::PickList()
{
    // Created lazily, so HasPickList can tell "no list" from "empty list".
    if (!m_pickList)
        m_pickList = std::make_unique<QStringList>();
    return *m_pickList;
}

void TVgColumn::SetPickList(const QStringList* list)
{
    // A null pointer frees the list; otherwise the contents are copied into this column's own
    // list.
    if (!list)
        m_pickList.reset();
    else
        PickList() = *list;
}

// Held in a QPointer, so a menu deleted elsewhere reads back as null.
void TVgColumn::SetPopupMenu(QMenu* menu)
{
    m_popupMenu = menu;
}

// This setter and the limit-to-list, edit-mask and max-length setters do not call Changed, so the
// grid gets no notice from them.
void TVgColumn::SetDropDownRows(unsigned rows)
{
    m_dropDownRows = rows;
}

void TVgColumn::SetButtonStyle(TVgColumnButtonStyle style)
{
    if (m_buttonStyle == style)
        return;
    m_buttonStyle = style;
    Changed();
}

Qt::Alignment TVgColumn::Alignment() const
{
    return (m_assignedValues & cvAlignment) ? m_alignment : Qt::AlignLeft;
}

void TVgColumn::SetAlignment(Qt::Alignment alignment)
{
    SetAssignedValue(m_alignment, alignment, cvAlignment);
}

bool TVgColumn::ReadOnly() const
{
    return (m_assignedValues & cvReadOnly) ? m_readOnly : false;
}

void TVgColumn::SetReadOnly(bool on)
{
    SetAssignedValue(m_readOnly, on, cvReadOnly);
}

void TVgColumn::ResetToDefaults()
{
    m_title->ResetToDefaults();
    // Colour, alignment and read-only fields keep their old contents, but with their bits cleared
    // the getters ignore them.
    m_assignedValues = {};
    m_font = QFont();
    m_pickList.reset();
    m_buttonStyle = cbsAuto;
    Changed();
}

void TVgColumn::Assign(const TVgColumn& source)
{
    // With the collection in an update, the many setter calls below produce one grid notice at
    // EndUpdate instead of one each.
    if (m_collection)
        m_collection->BeginUpdate();
    ResetToDefaults();
    const TVgColumnValues values = source.m_assignedValues;
    if (values & cvColor)
        SetColor(source.Color());
    if (values & cvFont)
        SetFont(source.Font());
    if (values & cvAlignment)
        SetAlignment(source.Alignment());
    if (values & cvReadOnly)
        SetReadOnly(source.ReadOnly());
    m_title->Assign(*source.m_title);
    // These fields are written directly and skip the change checks; the closing EndUpdate sends
    // the single notice when there is a collection.
    m_dropDownRows = source.m_dropDownRows;
    m_buttonStyle = source.m_buttonStyle;
    SetPickList(source.m_pickList.get());
    m_popupMenu = source.m_popupMenu;
    if (m_collection)
        m_collection->EndUpdate();
}

// ---- TVgDataGridColumns ----

TVgDataGridColumns::~TVgDataGridColumns()
{
    // The collection owns its items and deletes them.
    qDeleteAll(m_items);
}

TVgColumn* TVgDataGridColumns::Add()
{
    auto* column = new TVgColumn(this);
    m_items.append(column);
    if (m_grid)
        m_grid->ColumnItemCreated();
    return column;
}

void TVgDataGridColumns::Delete(int index)
{
    // The item leaves the list before it is deleted, so the grid's notice sees the new Count. The
    // index must be valid for takeAt.
    delete m_items.takeAt(index);
    if (m_grid)
        m_grid->ColumnItemDestroyed();
}

void TVgDataGridColumns::Clear()
{
    // Deleting from the end sends one ColumnItemDestroyed per item.
    while (!m_items.isEmpty())
        Delete(Count() - 1);
}

void TVgDataGridColumns::Move(int from, int to)
{
    if (from == to)
        return;
    m_items.move(from, to);
    // A null column means the whole collection may have changed.
    Changed(nullptr);
}

void TVgDataGridColumns::Assign(const TVgDataGridColumns& source)
{
    // Clear and Add still notify the grid item by item; only Changed calls are held back by the
    // update count.
    BeginUpdate();
    Clear();
    for (TVgColumn* item : source.m_items)
        Add()->Assign(*item);
    EndUpdate();
}

void TVgDataGridColumns::EndUpdate()
{
    // Only the outermost EndUpdate sends the held-back notice. For example, Assign nested in
    // another update goes 2→1 and sends nothing; the outer end goes 1→0 and sends one.
    if (--m_updateCount == 0)
        Changed(nullptr);
}

void TVgDataGridColumns::Changed(TVgColumn* column)
{
    // While an update is open, notices are dropped, not queued; EndUpdate replaces them with one
    // whole-collection notice.
    if (m_updateCount == 0 && m_grid)
        m_grid->ColumnChanged(column);
}
