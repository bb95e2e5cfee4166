/*
 * Extends the string grid with column objects that carry caption, format, read-only flag, masks,
 * colours and menu. Their number is kept equal to the grid's column count in both directions, and
 * m_syncLock stops each side from echoing the other's change. Cells can be read and written by
 * column caption. Boolean columns are drawn as check boxes and toggled by click or space. Row keys
 * add or remove rows when the matching option is set, and an optional background image is tiled
 * behind cells and empty space.
 */
#include "documents/VgDataGrid.h"

#include "Common/VgError.h"
#include "documents/VgCellConversions.h"
#include "documents/VgDataGridInplaceEdit.h"
#include "documents/VgDisplayMask.h"
#include "platform/grids/StringGridModel.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

using namespace VgCellConversions;

TVgDataGrid::TVgDataGrid(QWidget* parent)
    : TStringGrid(parent), m_columns(std::make_unique<TVgDataGridColumns>(this))
{
    SetDefaultRowHeight(20);
    SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing | goEditing);
    HideEditor();
    // One column item per grid column; once m_syncLock is zeroed, size changes and item callbacks
    // keep the two counts in step.
    for (int c = 0; c < ColCount(); ++c)
        m_columns->Add();
    m_syncLock = 0;
}

TVgDataGrid::~TVgDataGrid()
{
    // A non-zero lock makes the callbacks return, so tearing down the editor and the column items
    // resizes nothing.
    m_syncLock = 2;
    DestroyEditor();
    m_columns.reset();
}

TVgDataGridInplaceEdit* TVgDataGrid::CellEditor() const
{
    return static_cast<TVgDataGridInplaceEdit*>(InplaceEditor());
}

TInplaceEdit* TVgDataGrid::CreateEditor()
{
    return new TVgDataGridInplaceEdit(this);
}

// ---- columns and column count ----

void TVgDataGrid::SizeChanged(int oldColCount, int oldRowCount)
{
    // Entered while SyncColCount or ColumnItemDestroyed is resizing the grid, this returns, so the
    // item list is not trimmed or grown a second time. Items are added or removed only at the end.
    if (m_syncLock != 0)
        return;
    ++m_syncLock;
    while (m_columns->Count() > ColCount())
        m_columns->Delete(m_columns->Count() - 1);
    while (m_columns->Count() < ColCount())
        m_columns->Add();
    --m_syncLock;
}

void TVgDataGrid::SyncColCount()
{
    ++m_syncLock;
    SetColCount(m_columns->Count());
    --m_syncLock;
}

void TVgDataGrid::ColumnItemCreated()
{
    // An item made while the grid drives the count is already counted; otherwise the grid grows to
    // the item count.
    if (m_syncLock == 0)
        SyncColCount();
}

void TVgDataGrid::ColumnItemDestroyed()
{
    if (m_syncLock != 0)
        return;
    ++m_syncLock;
    // The grid loses one column for the destroyed item; the raised lock keeps SizeChanged from
    // deleting a further item.
    SetColCount(ColCount() - 1);
    --m_syncLock;
}

void TVgDataGrid::ColumnMoved(int fromIndex, int toIndex)
{
    if (fromIndex < m_columns->Count() && toIndex < m_columns->Count())
        m_columns->Move(fromIndex, toIndex);
    TStringGrid::ColumnMoved(fromIndex, toIndex);
}

void TVgDataGrid::ColumnChanged(TVgColumn* column)
{
    InvalidateCol(Col());
}

// ---- cells by caption ----

int TVgDataGrid::ColumnIndexByCaption(const QString& caption) const
{
    // Captions compare exactly and the first match wins, so duplicate titles reach only the
    // leftmost of those columns.
    for (int i = 0; i < m_columns->Count(); ++i)
        if (m_columns->Items(i)->Title()->Caption() == caption)
            return i;
    return -1;
}

int TVgDataGrid::RequireColumn(const QString& caption) const
{
    const int col = ColumnIndexByCaption(caption);
    if (col < 0)
        throw EVgError(QStringLiteral("列 %1 は見つかりません").arg(caption));
    return col;
}

QString TVgDataGrid::GetCellText(const QString& caption, int row) const
{
    return Cells(RequireColumn(caption), row);
}

void TVgDataGrid::SetCellText(const QString& caption, int row, const QString& text)
{
    SetCells(RequireColumn(caption), row, text);
}

bool TVgDataGrid::GetCellAsBoolean(const QString& caption, int row) const
{
    // A strict read: an empty or non-boolean cell throws EVgError, unlike the lenient read used
    // for toggling and drawing.
    return StrToBool(Cells(RequireColumn(caption), row));
}

void TVgDataGrid::SetCellAsBoolean(const QString& caption, int row, bool value)
{
    // Stored as -1 and 0, which the number rule of StrToBool reads back as true and false.
    SetCells(RequireColumn(caption), row, value ? QStringLiteral("-1") : QStringLiteral("0"));
}

int TVgDataGrid::GetCellAsInteger(const QString& caption, int row) const
{
    return StrToInt(Cells(RequireColumn(caption), row));
}

// ---- rows ----

void TVgDataGrid::SetRowCountMin(int value)
{
    // Negative values count as 0, meaning no minimum. A raised minimum grows the grid at once; a
    // lowered one removes no rows.
    m_rowCountMin = std::max(value, 0);
    if (m_rowCountMin > 0 && RowCount() < m_rowCountMin)
        SetRowCount(m_rowCountMin);
    RowCountMinChanged();
}

void TVgDataGrid::EmptyRow(int row, int fromCol)
{
    for (int c = fromCol; c < ColCount(); ++c)
        SetCells(c, row, QString());
}

void TVgDataGrid::CopyRow(int from, int to)
{
    for (int c = 0; c < ColCount(); ++c)
        SetCells(c, to, Cells(c, from));
}

void TVgDataGrid::AppendRow()
{
    if (BeforeInsert)
        BeforeInsert(this);
    SetRowCount(RowCount() + 1);
    // The new last row is repainted and selected in the current column, and that selection also
    // sets editing for the column.
    InvalidateCell(Col(), RowCount() - 1);
    SelectCell(Col(), RowCount() - 1);
}

void TVgDataGrid::InsertRow(int row)
{
    if (BeforeInsert)
        BeforeInsert(this);
    SetRowCount(RowCount() + 1);
    // Rows are copied downwards from the end, so none is overwritten before it moves. With
    // RowCount 4, inserting at 2 makes the count 5, copies row 3 to 4 and row 2 to 3, then empties
    // row 2, fixed cells included.
    for (int r = RowCount() - 1; r > row; --r)
        CopyRow(r - 1, r);
    EmptyRow(row, 0);
}

void TVgDataGrid::DeleteRow(int row)
{
    if (BeforeDelete)
        BeforeDelete(this);
    // The row is kept and only its non-fixed cells are cleared when it is the only data row or the
    // grid is at its minimum. With a minimum of 3 and three rows, deleting row 2 blanks it in
    // place.
    const bool keepRow = RowCount() - FixedRows() == 1 || (m_rowCountMin > 0 && RowCount() <= m_rowCountMin);
    if (keepRow) {
        EmptyRow(row, FixedCols());
    } else {
        // Otherwise later rows move up one, and the last row is cleared and then dropped.
        for (int r = row; r < RowCount() - 1; ++r)
            CopyRow(r + 1, r);
        EmptyRow(RowCount() - 1, 0);
        SetRowCount(RowCount() - 1);
    }
    InvalidateEditor();
}

// ---- selection and keys ----

bool TVgDataGrid::SelectCell(int col, int row)
{
    if (col < m_columns->Count()) {
        const TVgColumn* column = m_columns->Items(col);
        TGridOptions options = Options();
        // Editing is set per cell on entry: it is off for read-only columns and for boolean
        // columns, which change by click or space instead.
        options.setFlag(goEditing, !(column->ReadOnly() || column->Format() == cfBoolean));
        SetOptions(options);
    }
    return TStringGrid::SelectCell(col, row);
}

bool TVgDataGrid::AcceptsRowKey(int key, Qt::KeyboardModifiers shift) const
{
    // Tab appends only from the last cell of the last row and only without Shift. Down appends
    // only from the last row. Insert and Delete need Ctrl. Each key also needs its data-grid
    // option.
    const bool lastRow = Row() == RowCount() - 1;
    switch (key) {
    case Qt::Key_Tab:
        return (m_dataGridOptions & dgoAppendRow) && !(shift & Qt::ShiftModifier) && lastRow
               && Col() == ColCount() - 1;
    case Qt::Key_Down:
        return (m_dataGridOptions & dgoAppendRow) && lastRow;
    case Qt::Key_Insert:
        return (m_dataGridOptions & dgoInsertRow) && (shift & Qt::ControlModifier);
    case Qt::Key_Delete:
        return (m_dataGridOptions & dgoDeleteRow) && (shift & Qt::ControlModifier);
    default:
        return false;
    }
}

void TVgDataGrid::KeyDown(int& key, Qt::KeyboardModifiers shift)
{
    const bool rowKey = AcceptsRowKey(key, shift);
    if (rowKey) {
        if (key == Qt::Key_Tab || key == Qt::Key_Down)
            AppendRow();
        else if (key == Qt::Key_Insert)
            InsertRow(Row());
        else
            DeleteRow(Row());
    }
    // The base handler still receives the key after the row change; clearing it afterwards tells
    // the caller it was consumed.
    TStringGrid::KeyDown(key, shift);
    if (rowKey)
        key = 0;
}

bool TVgDataGrid::IsBooleanColumn(int col) const
{
    return col >= 0 && col < m_columns->Count() && m_columns->Items(col)->Format() == cfBoolean;
}

void TVgDataGrid::ToggleBooleanCell(int col, int row)
{
    // A lenient read, so an empty or unreadable cell counts as false and becomes -1.
    SetCells(col, row, StrToBoolLenient(Cells(col, row)) ? QStringLiteral("0") : QStringLiteral("-1"));
}

void TVgDataGrid::KeyPress(QChar& key)
{
    TStringGrid::KeyPress(key);
    // Space toggles only outside the cell editor, after the base handler has run, and is then
    // cleared so no blank is typed.
    if (key == QChar(u' ') && IsBooleanColumn(Col()) && !EditorMode()) {
        ToggleBooleanCell(Col(), Row());
        key = QChar();
    }
}

QString TVgDataGrid::GetEditMask(int col, int row)
{
    QString value = col < m_columns->Count() ? m_columns->Items(col)->EditMask() : QString();
    if (OnGetEditMask)
        OnGetEditMask(this, col, row, value);
    return value;
}

void TVgDataGrid::FireEditButtonClick()
{
    if (OnEditButtonClick)
        OnEditButtonClick(this);
}

// ---- mouse, input method, clipboard ----

void TVgDataGrid::mousePressEvent(QMouseEvent* event)
{
    TStringGrid::mousePressEvent(event);
    int col = 0;
    int row = 0;
    // Any press that lands on a boolean column's cell toggles it once the base handler has run.
    if (MouseToCell(event->position().toPoint(), col, row) && IsBooleanColumn(col))
        ToggleBooleanCell(col, row);
}

void TVgDataGrid::mouseReleaseEvent(QMouseEvent* event)
{
    TStringGrid::mouseReleaseEvent(event);
    int col = 0;
    int row = 0;
    // Only a right-button release over a cell whose column has a menu opens that menu at the
    // pointer, and only then is the event accepted.
    if (event->button() != Qt::RightButton || !MouseToCell(event->position().toPoint(), col, row)
        || col >= m_columns->Count())
        return;
    if (QMenu* menu = m_columns->Items(col)->PopupMenu()) {
        // The menu's commands find the grid they were opened on through this property.
        menu->setProperty("PopupComponent", QVariant::fromValue<QObject*>(this));
        menu->popup(event->globalPosition().toPoint());
        event->accept();
    }
}

void TVgDataGrid::inputMethodEvent(QInputMethodEvent* event)
{
    // Composition goes into the cell editor, so Japanese input lands in the cell.
    ShowEditor();
    if (EditorMode())
        QCoreApplication::sendEvent(InplaceEditor(), event);
    event->accept();
}

void TVgDataGrid::CopyToClipboard()
{
    if (EditorMode()) {
        // While editing, clipboard commands act on the editor's selection; otherwise they act on
        // the whole current cell, and cut on a read-only column only copies.
        InplaceEditor()->copy();
        return;
    }
    QApplication::clipboard()->setText(Cells(Col(), Row()));
}

void TVgDataGrid::CutToClipboard()
{
    if (EditorMode()) {
        InplaceEditor()->cut();
        return;
    }
    QApplication::clipboard()->setText(Cells(Col(), Row()));
    if (!CurrentColumnReadOnly())
        SetCells(Col(), Row(), QString());
}

void TVgDataGrid::PasteFromClipboard()
{
    if (CurrentColumnReadOnly())
        return;
    if (EditorMode())
        InplaceEditor()->paste();
    else
        SetCells(Col(), Row(), QApplication::clipboard()->text());
}

bool TVgDataGrid::HasCurrentCell() const
{
    return Col() >= FixedCols() && Col() < ColCount() && Row() >= FixedRows() && Row() < RowCount();
}

bool TVgDataGrid::CurrentColumnReadOnly() const
{
    return Col() < m_columns->Count() && m_columns->Items(Col())->ReadOnly();
}

// ---- drawing ----

void TVgDataGrid::SetBGImage(const QImage& image)
{
    m_bgImage = image;
    // The inverted copy is made once here and used behind selected cells.
    m_bgImageInverted = image;
    m_bgImageInverted.invertPixels();
    viewport()->update();
}

void TVgDataGrid::TopLeftChanged()
{
    // The tiles stay fixed to the client area, so scrolled cells need them anew.
    if (HasBGImage())
        viewport()->update();
}

void TVgDataGrid::PaintBGImage(QPainter* painter, const QRect& rect, bool inverted)
{
    if (!HasBGImage())
        return;
    const QImage& image = inverted ? m_bgImageInverted : m_bgImage;
    const int tileWidth = image.width();
    const int tileHeight = image.height();
    // Tiles start at the grid's client origin, which lies above and left of the viewport.
    const QPoint origin = contentsRect().topLeft() - viewport()->geometry().topLeft();
    const QSize client = contentsRect().size();
    // The loops run to the quotient inclusive so that a partial last tile is covered: a client 250
    // pixels wide with 100-pixel tiles draws tiles 0, 1 and 2.
    for (int i = 0; i <= client.width() / tileWidth; ++i) {
        for (int j = 0; j <= client.height() / tileHeight; ++j) {
            const QRect tile(origin.x() + i * tileWidth, origin.y() + j * tileHeight, tileWidth, tileHeight);
            const QRect part = tile.intersected(rect);
            if (part.isEmpty())
                continue;
            painter->drawImage(part.topLeft(), image, part.translated(-tile.topLeft()));
        }
    }
}

void TVgDataGrid::paintEvent(QPaintEvent* event)
{
    TStringGrid::paintEvent(event);
    if (!HasBGImage())
        return;
    const QHeaderView* columns = horizontalHeader();
    const QHeaderView* rows = verticalHeader();
    const int lastCol = columns->count() - 1;
    const int lastRow = rows->count() - 1;
    // The right and bottom edges of the last column and row in viewport coordinates, or 0 when
    // there are none.
    const int usedWidth = lastCol < 0 ? 0 : columns->sectionViewportPosition(lastCol) + columns->sectionSize(lastCol);
    const int usedHeight = lastRow < 0 ? 0 : rows->sectionViewportPosition(lastRow) + rows->sectionSize(lastRow);
    QPainter painter(viewport());
    const int clientWidth = viewport()->width();
    const int clientHeight = viewport()->height();
    // The image fills the strip to the right of the used columns, down to the used height, and
    // then everything below the used rows; DrawCell gives the cells their tiles.
    if (usedWidth < clientWidth)
        PaintBGImage(&painter, QRect(QPoint(usedWidth + 1, 0), QPoint(clientWidth, usedHeight)), false);
    if (usedHeight < clientHeight)
        PaintBGImage(&painter, QRect(QPoint(0, usedHeight), QPoint(clientWidth, clientHeight)), false);
}

QString TVgDataGrid::CellDisplayText(int col, int row) const
{
    QString text = Cells(col, row);
    if (col >= m_columns->Count())
        return text;
    const TVgColumn* column = m_columns->Items(col);
    // A value the mask cannot read is shown as it is.
    if (!column->DisplayMask().isEmpty()) {
        if (column->Format() == cfNumber) {
            if (const auto number = TryStrToFloat(text))
                text = VgDisplayMask::FormatFloat(column->DisplayMask(), *number);
        } else if (column->Format() == cfDate) {
            if (const auto dateTime = TryStrToDateTime(text))
                text = VgDisplayMask::FormatDateTime(column->DisplayMask(), *dateTime);
        }
    }
    // Fixed rows show the column's caption instead of their cell text when the caption is not
    // empty.
    if (row < FixedRows() && !column->Title()->Caption().isEmpty())
        text = column->Title()->Caption();
    return text;
}

void TVgDataGrid::DrawCell(TGridCanvas& canvas, int col, int row, const QRect& rect, TGridDrawState state)
{
    const QString text = CellDisplayText(col, row);
    const bool hasPicture = HasBGImage();
    const bool fixed = state & gdFixed;
    Qt::Alignment alignment = Qt::AlignLeft;
    if (col < m_columns->Count()) {
        const TVgColumn* column = m_columns->Items(col);
        alignment = column->Alignment();
        canvas.Font = column->Font();
        // Focused cells, and selected ones under row selection, keep the brush and text colour the
        // canvas came with; other cells take the column's brush and the palette's text colour.
        if (!((state & gdFocused) || ((Options() & goRowSelect) && (state & gdSelected)))) {
            canvas.BrushColor = column->Color();
            // The column's font brings its own colour: the highlight text colour of the
            // selection it replaces would vanish on the column's brush.
            canvas.FontColor = palette().color(QPalette::Text);
        }
        if (row < FixedRows()) {
            alignment = column->Title()->Alignment();
            canvas.Font = column->Title()->Font();
        }
    }
    if (fixed)
        canvas.BrushColor = FixedColor();
    // With default drawing off the base class draws the cell, using the font and brush already
    // set.
    if (!DefaultDrawing()) {
        TStringGrid::DrawCell(canvas, col, row, rect, state);
        return;
    }
    // Behind non-fixed cells the image replaces the brush: selected cells get the inverted image,
    // and focused or selected cells get the highlighted text colour.
    if (!fixed && hasPicture) {
        PaintBGImage(canvas.Painter, rect, state & gdSelected);
        canvas.BrushClear = true;
        if (state & (gdFocused | gdSelected))
            canvas.FontColor = palette().color(QPalette::HighlightedText);
    }
    if (fixed || !IsBooleanColumn(col)) {
        DrawCellText(canvas, rect, text, alignment, 2, 2, hasPicture && !fixed);
    } else {
        if (!canvas.BrushClear)
            canvas.Painter->fillRect(rect, canvas.BrushColor);
        const QRect inner = rect.adjusted(2, 2, -2, -2);
        // A 14-pixel check box is centred in the cell less a 2-pixel margin and ticked by the
        // lenient read, so empty text shows unticked.
        const QPoint centre(inner.left() + inner.width() / 2, inner.top() + inner.height() / 2);
        QStyleOptionButton box;
        box.initFrom(this);
        box.rect = QRect(centre.x() - 7, centre.y() - 7, 14, 14);
        box.state = QStyle::State_Enabled | (StrToBoolLenient(text) ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, canvas.Painter, this);
    }
    // The handler runs after the default drawing and can paint over it.
    if (OnDrawCell)
        OnDrawCell(this, col, row, rect, state);
}
