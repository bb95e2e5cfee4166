/*
 * Builds a string grid with one fixed row and one fixed column on top of a QTableView. Cell
 * coordinates are grid coordinates that include the fixed row and column: the model holds only the
 * non-fixed cells, offset by kFixedCols and kFixedRows, and the two headers stand for the fixed
 * row and column. All painting goes through PaintCell, which picks the colours and calls DrawCell
 * and the OnDrawCell hook. The current cell lives in m_col and m_row, changes only through
 * MoveCurrent (which OnSelectCell can veto), and is pushed to the view by SyncCurrentIndex. The
 * TInplaceEdit editor is created on first show and is re-placed by PlaceEditor after every size or
 * scroll change.
 */
#include "platform/grids/StringGrid.h"

#include "platform/grids/InplaceEdit.h"
#include "platform/grids/StringGridModel.h"
#include "platform/grids/TypedCharacter.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {
// Grid cell (1,1) is model index (0,0) and header section 0 of each header, so every conversion
// adds or subtracts these counts.
constexpr int kFixedCols = 1;
constexpr int kFixedRows = 1;
constexpr int kDefaultColWidth = 64;
} // namespace

// Every non-fixed cell is drawn by the grid itself.
class TGridCellDelegate : public QStyledItemDelegate {
public:
    explicit TGridCellDelegate(TStringGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The delegate turns the model index back into grid coordinates, so the grid paints every
        // body cell itself.
        m_grid->PaintCell(painter, index.column() + kFixedCols, index.row() + kFixedRows, option.rect);
    }

private:
    TStringGrid* m_grid;
};

// The fixed title row and the fixed column are the two headers; the grid draws their cells too.
class TGridFixedHeader : public QHeaderView {
public:
    TGridFixedHeader(Qt::Orientation orientation, TStringGrid* grid) : QHeaderView(orientation, grid), m_grid(grid) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        if (!rect.isValid())
            return;
        painter->save();
        // The rectangle is cut by one pixel on the right and bottom so the section lines drawn
        // below are not painted over.
        if (orientation() == Qt::Horizontal)
            m_grid->PaintCell(painter, logicalIndex + kFixedCols, 0, rect.adjusted(0, 0, -1, -1));
        else
            m_grid->PaintCell(painter, 0, logicalIndex + kFixedRows, rect.adjusted(0, 0, -1, -1));
        painter->setPen(palette().color(QPalette::Mid));
        if (m_grid->Options() & goFixedVertLine)
            painter->drawLine(rect.topRight(), rect.bottomRight());
        if (m_grid->Options() & goFixedHorzLine)
            painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->restore();
    }

private:
    TStringGrid* m_grid;
};

TStringGrid::TStringGrid(QWidget* parent)
    : QTableView(parent), m_model(new TStringGridModel(kFixedCols, kFixedRows, this))
{
    setHorizontalHeader(new TGridFixedHeader(Qt::Horizontal, this));
    setVerticalHeader(new TGridFixedHeader(Qt::Vertical, this));
    setModel(m_model);
    setItemDelegate(new TGridCellDelegate(this));
    // The view's own editing is off; the only editor is the grid's TInplaceEdit.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    // Tab is handled by KeyDown when goTabs is set, never by the view's navigation.
    setTabKeyNavigation(false);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    // The current cell moves only through MoveCurrent: header clicks select nothing.
    horizontalHeader()->setSectionsClickable(false);
    verticalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultSectionSize(kDefaultColWidth);
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setFixedWidth(kDefaultColWidth);
    m_fixedColor = palette().color(QPalette::Button);
    // Counts are in grid units with the fixed row and column included, so 5 by 5 gives four body
    // rows and four body columns.
    m_model->SetColCount(5);
    m_model->SetRowCount(5);
    SetDefaultRowHeight(24);
    m_options = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine;
    ApplyOptions();
    SyncCurrentIndex();

    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { PlaceEditor(); });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this](int logical, int oldVisual, int newVisual) {
                // The grid keeps logical and visual order equal and moves the cells instead.
                QHeaderView* header = horizontalHeader();
                // Blocking the header's signals keeps the undoing moveSection from firing
                // sectionMoved again. Dragging visual section 2 to 0 puts the header back as it
                // was and moves the cells of grid column 3 to grid column 1.
                const QSignalBlocker blocker(header);
                header->moveSection(newVisual, oldVisual);
                ColumnMoved(oldVisual + kFixedCols, newVisual + kFixedCols);
            });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // The editor lives in the grid's viewport, so focus moving between the grid and its editor
        // counts as inside; only focus crossing the grid's edge shows or hides an always-shown
        // editor.
        const bool wasInside = old && (old == this || isAncestorOf(old));
        const bool isInside = now && (now == this || isAncestorOf(now));
        if (wasInside == isInside || !(m_options & goEditing) || !(m_options & goAlwaysShowEditor))
            return;
        if (isInside)
            ShowEditor();
        else
            HideEditor();
    });
}

TStringGrid::~TStringGrid()
{
    // The focusChanged connection is dropped before the editor is deleted, so focus changes caused
    // by the deletion cannot run the lambda on a grid that is being destroyed.
    disconnect(qApp, nullptr, this, nullptr);
    DestroyEditor();
}

void TStringGrid::DestroyEditor()
{
    // The flag is cleared before deletion so that PlaceEditor and HideEditor never touch the freed
    // editor.
    m_editorShowing = false;
    delete m_editor;
    m_editor = nullptr;
}

int TStringGrid::ColCount() const { return m_model->ColCount(); }
int TStringGrid::RowCount() const { return m_model->RowCount(); }
int TStringGrid::FixedCols() const { return kFixedCols; }
int TStringGrid::FixedRows() const { return kFixedRows; }

void TStringGrid::SetColCount(int count)
{
    const int oldCols = ColCount();
    m_model->SetColCount(count);
    // A current column past the new end moves to the last one: with ten columns and m_col 9,
    // SetColCount(5) leaves m_col at 4.
    if (m_col >= ColCount())
        m_col = ColCount() - 1;
    SyncCurrentIndex();
    if (oldCols != ColCount())
        SizeChanged(oldCols, RowCount());
}

void TStringGrid::SetRowCount(int count)
{
    const int oldRows = RowCount();
    m_model->SetRowCount(count);
    if (m_row >= RowCount())
        m_row = RowCount() - 1;
    SyncCurrentIndex();
    if (oldRows != RowCount())
        SizeChanged(ColCount(), oldRows);
    PlaceEditor();
}

QString TStringGrid::Cells(int col, int row) const { return m_model->Cell(col, row); }

void TStringGrid::SetCells(int col, int row, const QString& text)
{
    m_model->SetCell(col, row, text);
    // The editor shows the cell anew, its modified mark cleared.
    if (EditorMode() && col == m_col && row == m_row)
        m_editor->UpdateContents();
}

int TStringGrid::LeftCol() const
{
    const int c = columnAt(0);
    // columnAt returns -1 when no column sits at x = 0; the first body column is reported then.
    return c < 0 ? kFixedCols : c + kFixedCols;
}

int TStringGrid::TopRow() const
{
    const int r = rowAt(0);
    return r < 0 ? kFixedRows : r + kFixedRows;
}

void TStringGrid::SyncCurrentIndex()
{
    const QModelIndex index = m_model->index(m_row - kFixedRows, m_col - kFixedCols);
    // NoUpdate is zero, so outside row-select mode ClearAndSelect selects only the current cell.
    if (index.isValid() && index != currentIndex())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                     | ((m_options & goRowSelect) ? QItemSelectionModel::Rows
                                                                                  : QItemSelectionModel::NoUpdate));
    if (index.isValid())
        scrollTo(index);
    viewport()->update();
}

bool TStringGrid::MoveCurrent(int col, int row)
{
    // Fixed cells and cells outside the grid are refused before OnSelectCell is asked.
    if (col < kFixedCols || col >= ColCount() || row < kFixedRows || row >= RowCount())
        return false;
    if (!SelectCell(col, row))
        return false;
    // Whether the editor was open is read before the move, so an open editor follows the current
    // cell; in always-show mode the editor also opens on a focused grid.
    const bool editing = EditorMode();
    m_col = col;
    m_row = row;
    SyncCurrentIndex();
    if (editing || ((m_options & goAlwaysShowEditor) && hasFocus())) {
        if (CanEditShow())
            ShowEditor();
        else
            HideEditor();
    }
    return true;
}

bool TStringGrid::SelectCell(int col, int row)
{
    bool canSelect = true;
    // Without a handler every body cell can be selected; the handler vetoes by setting canSelect
    // to false.
    if (OnSelectCell)
        OnSelectCell(this, col, row, canSelect);
    return canSelect;
}

void TStringGrid::SetOptions(TGridOptions options)
{
    if (m_options == options)
        return;
    m_options = options;
    ApplyOptions();
    // New options can forbid editing (goRowSelect, or goEditing turned off), so an open editor is
    // closed.
    if (EditorMode() && !CanEditShow())
        HideEditor();
}

void TStringGrid::ApplyOptions()
{
    // Qt draws vertical and horizontal lines together, so either flag turns on both.
    setShowGrid(m_options & (goVertLine | goHorzLine));
    horizontalHeader()->setSectionResizeMode(m_options & goColSizing ? QHeaderView::Interactive : QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(m_options & goColMoving);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setSelectionBehavior(m_options & goRowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    viewport()->update();
}

int TStringGrid::ColWidths(int col) const
{
    // The fixed column has no section of its own; its width is the vertical header's width, so
    // SetColWidths(0, 40) sets that header to 40 pixels.
    if (col < kFixedCols)
        return verticalHeader()->width();
    return horizontalHeader()->sectionSize(col - kFixedCols);
}

void TStringGrid::SetColWidths(int col, int width)
{
    if (col < kFixedCols)
        verticalHeader()->setFixedWidth(width);
    else if (col < ColCount())
        horizontalHeader()->resizeSection(col - kFixedCols, width);
    PlaceEditor();
}

int TStringGrid::RowHeights(int row) const
{
    // Likewise, the fixed row's height is the horizontal header's height.
    if (row < kFixedRows)
        return horizontalHeader()->height();
    return verticalHeader()->sectionSize(row - kFixedRows);
}

void TStringGrid::SetRowHeights(int row, int height)
{
    if (row < kFixedRows)
        horizontalHeader()->setFixedHeight(height);
    else if (row < RowCount())
        verticalHeader()->resizeSection(row - kFixedRows, height);
    PlaceEditor();
}

void TStringGrid::SetDefaultRowHeight(int height)
{
    m_defaultRowHeight = height;
    verticalHeader()->setDefaultSectionSize(height);
    // Every existing row is resized, not only rows added later, and the fixed row gets the same
    // height.
    for (int r = 0; r < m_model->rowCount(); ++r)
        verticalHeader()->resizeSection(r, height);
    horizontalHeader()->setFixedHeight(height);
    PlaceEditor();
}

void TStringGrid::SetFixedColor(const QColor& color)
{
    m_fixedColor = color;
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
}

QColor TStringGrid::Color() const { return palette().color(QPalette::Base); }

void TStringGrid::SetDefaultDrawing(bool on)
{
    m_defaultDrawing = on;
    viewport()->update();
}

// ---- editor ----

TInplaceEdit* TStringGrid::CreateEditor() { return new TInplaceEdit(this); }

bool TStringGrid::CanEditShow() const
{
    // The editor needs goEditing, no row selection, and at least one body row and one body column.
    return (m_options & goEditing) && !(m_options & goRowSelect) && RowCount() > kFixedRows
           && ColCount() > kFixedCols;
}

bool TStringGrid::CanEditModify() const { return m_options & goEditing; }

bool TStringGrid::EditorMode() const { return m_editorShowing; }

void TStringGrid::SetEditorMode(bool on)
{
    if (on)
        ShowEditor();
    else
        HideEditor();
}

void TStringGrid::ShowEditor()
{
    if (!CanEditShow())
        return;
    if (!m_editor)
        m_editor = CreateEditor();
    // The flag is set before PlaceEditor, which returns early without it; the editor is loaded
    // before it is shown so it never appears with a stale text.
    m_editorShowing = true;
    m_editor->UpdateContents();
    PlaceEditor();
    m_editor->show();
    m_editor->setFocus(Qt::OtherFocusReason);
}

void TStringGrid::HideEditor()
{
    if (!m_editorShowing)
        return;
    const bool hadFocus = m_editor->hasFocus();
    if (hadFocus)
        setFocus(Qt::OtherFocusReason); // the editor sees its focus go before it disappears
    m_editorShowing = false;
    m_editor->hide();
}

void TStringGrid::InvalidateEditor()
{
    if (m_editorShowing)
        m_editor->UpdateContents();
}

void TStringGrid::PlaceEditor()
{
    if (!m_editor || !m_editorShowing)
        return;
    // visualRect is in viewport coordinates, the same as the editor's, since the editor's parent
    // is the viewport.
    const QRect rect = visualRect(m_model->index(m_row - kFixedRows, m_col - kFixedCols));
    if (m_editor->geometry() != rect)
        m_editor->setGeometry(rect);
    // BoundsChanged runs even when the geometry did not change.
    m_editor->BoundsChanged();
}

QString TStringGrid::GetEditText(int col, int row) { return Cells(col, row); }

void TStringGrid::SetEditText(int col, int row, const QString& value)
{
    // The model is written directly rather than through SetCells, which would reload the editor
    // and reset its cursor and selection while the user types.
    m_model->SetCell(col, row, value);
    if (OnSetEditText)
        OnSetEditText(this, col, row, value);
}

// No cell has a mask by default; an empty mask converts to an empty input mask.
QString TStringGrid::GetEditMask(int col, int row) { return {}; }

// ---- keys ----

void TStringGrid::KeyDown(int& key, Qt::KeyboardModifiers shift)
{
    const bool ctrl = shift & Qt::ControlModifier;
    int col = m_col;
    int row = m_row;
    // A page is the number of default-height rows that fit, less one, and at least one: a
    // 250-pixel viewport with 24-pixel rows pages by 9.
    const int pageRows = std::max(1, viewport()->height() / std::max(1, m_defaultRowHeight) - 1);
    switch (key) {
    case Qt::Key_Up: --row; break;
    case Qt::Key_Down: ++row; break;
    case Qt::Key_Left:
        if (!(m_options & goRowSelect))
            --col;
        break;
    case Qt::Key_Right:
        if (!(m_options & goRowSelect))
            ++col;
        break;
    case Qt::Key_PageUp: row -= pageRows; break;
    case Qt::Key_PageDown: row += pageRows; break;
    case Qt::Key_Home:
        // Home goes to the first body column, and with Ctrl also to the first body row; End does
        // the same toward the last.
        if (ctrl)
            row = kFixedRows;
        col = kFixedCols;
        break;
    case Qt::Key_End:
        if (ctrl)
            row = RowCount() - 1;
        col = ColCount() - 1;
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // An unhandled Tab is returned with the key unchanged, so keyPressEvent passes it on and
        // focus can leave the grid.
        if (!(m_options & goTabs) || (shift & Qt::AltModifier))
            return;
        // Tabbing wraps across rows and around the grid: in a 5 by 5 grid, Shift+Tab at (1,1) goes
        // to (4,4).
        if (key == Qt::Key_Backtab || (shift & Qt::ShiftModifier)) {
            if (--col < kFixedCols) {
                col = ColCount() - 1;
                if (--row < kFixedRows)
                    row = RowCount() - 1;
            }
        } else if (++col >= ColCount()) {
            col = kFixedCols;
            if (++row >= RowCount())
                row = kFixedRows;
        }
        break;
    case Qt::Key_F2:
        if (m_options & goEditing)
            ShowEditor();
        // F2 is consumed even when editing is off.
        key = 0;
        return;
    default:
        return;
    }
    // The target is kept in the body: PageDown by 9 from row 3 of a 5-row grid lands on row 4.
    row = std::clamp(row, kFixedRows, RowCount() - 1);
    col = std::clamp(col, kFixedCols, ColCount() - 1);
    // MoveCurrent can still be vetoed by OnSelectCell; the key is consumed either way.
    if (col != m_col || row != m_row)
        MoveCurrent(col, row);
    key = 0;
}

void TStringGrid::KeyPress(QChar& key)
{
    // Enter toggles the editor only when it is not always shown, and the key is consumed.
    if (key == QChar(u'\r') && (m_options & goEditing) && !(m_options & goAlwaysShowEditor)) {
        if (EditorMode())
            HideEditor();
        else
            ShowEditor();
        key = QChar();
    }
}

void TStringGrid::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    KeyDown(key, event->modifiers());
    if (key == 0) {
        event->accept();
        return;
    }
    QChar ch = TypedCharacter(event);
    // A key that types nothing is ignored so that the parent can handle it.
    if (ch.isNull()) {
        event->ignore();
        return;
    }
    KeyPress(ch);
    // Only printable characters open the editor; Enter, Tab and Esc do not.
    if (!ch.isNull() && ch.unicode() >= 0x20 && CanEditShow()) {
        // Typing on a cell opens the editor with the text selected, so the key replaces it.
        ShowEditor();
        if (EditorMode())
            QCoreApplication::sendEvent(m_editor, event);
    }
    event->accept();
}

bool TStringGrid::focusNextPrevChild(bool next)
{
    // With goTabs, Tab is kept in the grid so that keyPressEvent and KeyDown receive it.
    if (m_options & goTabs)
        return false;
    return QTableView::focusNextPrevChild(next);
}

// ---- mouse ----

bool TStringGrid::MouseToCell(const QPoint& pos, int& col, int& row) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return false;
    col = index.column() + kFixedCols;
    row = index.row() + kFixedRows;
    return true;
}

void TStringGrid::mousePressEvent(QMouseEvent* event)
{
    // Focus is taken first, because PaintCell draws the focused state from hasFocus.
    setFocus(Qt::MouseFocusReason);
    int col = 0;
    int row = 0;
    // The base handler is never called, so the view cannot move its current index on its own.
    if (event->button() != Qt::LeftButton || !MouseToCell(event->position().toPoint(), col, row)) {
        event->accept();
        return;
    }
    // A click on the current cell opens the editor when goEditing is set; a click elsewhere only
    // moves.
    if (col == m_col && row == m_row) {
        if (m_options & goEditing)
            ShowEditor();
    } else {
        MoveCurrent(col, row);
    }
    event->accept();
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    int col = 0;
    int row = 0;
    if (event->button() == Qt::LeftButton && MouseToCell(event->position().toPoint(), col, row)
        && col == m_col && row == m_row && (m_options & goEditing))
        ShowEditor();
    event->accept();
}

void TStringGrid::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging selects no range; the view must not move its current index behind the grid's back.
    if (event->buttons() != Qt::NoButton) {
        event->accept();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void TStringGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // The base focus handling may choose its own current index, so the grid's current cell is set
    // again.
    SyncCurrentIndex();
}

void TStringGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    PlaceEditor();
    // TopLeftChanged fires only when the first visible body column or row changes, not on every
    // pixel of scrolling.
    if (LeftCol() != m_lastLeftCol || TopRow() != m_lastTopRow) {
        m_lastLeftCol = LeftCol();
        m_lastTopRow = TopRow();
        TopLeftChanged();
    }
}

void TStringGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // Layout changes move cells without a scroll or resize signal, so the editor is re-placed here
    // too.
    PlaceEditor();
}

void TStringGrid::ColumnMoved(int fromIndex, int toIndex)
{
    QHeaderView* header = horizontalHeader();
    // The moved column's width is read before the others shift. Moving column 2 to 4 shifts the
    // widths of columns 3 and 4 to columns 2 and 3, then gives column 4 the saved width.
    const int width = header->sectionSize(fromIndex - kFixedCols);
    m_model->MoveColumnCells(fromIndex, toIndex);
    // Widths travel with their columns.
    const int step = fromIndex < toIndex ? 1 : -1;
    for (int c = fromIndex; c != toIndex; c += step)
        header->resizeSection(c - kFixedCols, header->sectionSize(c + step - kFixedCols));
    header->resizeSection(toIndex - kFixedCols, width);
}

// ---- drawing ----

QRect TStringGrid::CellRect(int col, int row) const
{
    if (row >= kFixedRows && col >= kFixedCols)
        return visualRect(m_model->index(row - kFixedRows, col - kFixedCols));
    // Fixed-row cells take their place from the horizontal header, in header coordinates; the
    // corner cell (0,0) gets an empty rectangle.
    if (row < kFixedRows && col >= kFixedCols) {
        const QHeaderView* header = horizontalHeader();
        return QRect(header->sectionViewportPosition(col - kFixedCols), 0, header->sectionSize(col - kFixedCols),
                     header->height());
    }
    if (col < kFixedCols && row >= kFixedRows) {
        const QHeaderView* header = verticalHeader();
        return QRect(0, header->sectionViewportPosition(row - kFixedRows), header->width(),
                     header->sectionSize(row - kFixedRows));
    }
    return {};
}

void TStringGrid::InvalidateCell(int col, int row)
{
    // Fixed cells repaint their whole header, not just one section.
    if (row < kFixedRows)
        horizontalHeader()->viewport()->update();
    else if (col < kFixedCols)
        verticalHeader()->viewport()->update();
    else
        viewport()->update(CellRect(col, row));
}

void TStringGrid::InvalidateCol(int col)
{
    if (col < kFixedCols) {
        verticalHeader()->viewport()->update();
        return;
    }
    const int section = col - kFixedCols;
    const QHeaderView* header = horizontalHeader();
    // The height is zero because only the column's x and width are used below.
    const QRect column(header->sectionViewportPosition(section), 0, header->sectionSize(section), 0);
    horizontalHeader()->viewport()->update(column.x(), 0, column.width(), header->height());
    viewport()->update(column.x(), 0, column.width(), viewport()->height());
}

void TStringGrid::PaintCell(QPainter* painter, int col, int row, const QRect& rect)
{
    TGridDrawState state;
    const bool fixed = col < kFixedCols || row < kFixedRows;
    if (fixed)
        state |= gdFixed;
    else {
        const bool current = col == m_col && row == m_row;
        if (current && hasFocus())
            state |= gdFocused;
        // With goRowSelect, every cell of the current row is selected, not just the current cell.
        if (current || ((m_options & goRowSelect) && row == m_row))
            state |= gdSelected;
    }
    TGridCanvas canvas;
    canvas.Painter = painter;
    canvas.Font = font();
    if (fixed) {
        canvas.BrushColor = m_fixedColor;
        canvas.FontColor = palette().color(QPalette::ButtonText);
    } else if ((state & gdSelected) && (!(state & gdFocused) || (m_options & goRowSelect))) {
        canvas.BrushColor = palette().color(QPalette::Highlight);
        canvas.FontColor = palette().color(QPalette::HighlightedText);
    } else {
        canvas.BrushColor = Color();
        canvas.FontColor = palette().color(QPalette::Text);
    }
    painter->save();
    // The clip keeps DrawCell and OnDrawCell inside the cell.
    painter->setClipRect(rect);
    DrawCell(canvas, col, row, rect, state);
    painter->restore();
    // The focus frame is drawn after the hook, so the hook cannot paint over it.
    if ((state & gdFocused) && !(m_options & goRowSelect)) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect;
        focus.backgroundColor = canvas.BrushColor;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, this);
    }
}

void TStringGrid::DrawCell(TGridCanvas& canvas, int col, int row, const QRect& rect, TGridDrawState state)
{
    // The default text is drawn 2 pixels in from the top left, and the hook may then paint over
    // it.
    if (m_defaultDrawing)
        DrawCellText(canvas, rect, Cells(col, row), Qt::AlignLeft, 2, 2, false);
    if (OnDrawCell)
        OnDrawCell(this, col, row, rect, state);
}

void TStringGrid::DrawCellText(TGridCanvas& canvas, const QRect& rect, const QString& text, Qt::Alignment alignment,
                               int dx, int dy, bool transparent)
{
    QPainter* painter = canvas.Painter;
    // The background is filled unless the caller asks for transparency or the canvas brush is
    // clear.
    if (!transparent && !canvas.BrushClear)
        painter->fillRect(rect, canvas.BrushColor);
    painter->setFont(canvas.Font);
    painter->setPen(canvas.FontColor);
    const QFontMetrics metrics(canvas.Font);
    const int textWidth = metrics.horizontalAdvance(text);
    int x = rect.left() + dx;
    if (alignment & Qt::AlignRight)
        x = rect.right() + 1 - textWidth - 3;
    else if (alignment & Qt::AlignHCenter)
        x = rect.left() + rect.width() / 2 - textWidth / 2;
    const int y = rect.top() + dy;
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    // drawText takes a baseline point, so the ascent is added to place the text's top at top + dy.
    painter->drawText(QPoint(x, y + metrics.ascent()), text);
    painter->restore();
}
