/*
 * A table view over a model built on a record view, with a second view laid over its left edge for
 * fixed columns. The grid's current row is pushed into the record view in currentChanged, and the
 * record view's current row is pulled back in FollowRecordView; m_following stops the two feeding
 * each other. UpdateFrozenView copies the main header's order, hidden state and widths into the
 * overlay, and is rerun after header, model, geometry and size changes. Record-view failures
 * (EVgError) in key handling and row moves go to Report, which uses the owner's handler or else
 * qWarning.
 */
#include "platform/grid/ResultGrid.h"

#include "Common/VgError.h"
#include "platform/ado/AdoRecordView.h"
#include "platform/grid/ResultGridDelegate.h"
#include "platform/grid/ResultReadOnlyReason.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

namespace {

constexpr int kColumnWidth = 100;

// Both views take this sheet, so lines and title sections match across the overlay's edge.
QString LookStyleSheet()
{
    return QStringLiteral("QTableView { gridline-color: %1; }"
                          "QHeaderView::section { background-color: %2; border: none;"
                          " border-right: 1px solid %1; border-bottom: 1px solid %1; padding: 2px 4px; }")
        .arg(TResultGrid::LineColor().name(), TResultGrid::FixedColor().name());
}

// A key that opens the cell editor of an editable cell: a character typed, or the edit key.
bool StartsEditing(const QKeyEvent* event)
{
    // F2 counts only without modifiers; printable text counts without Ctrl, Alt or Meta, so Shift
    // still lets capital letters start an edit.
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier)
        return true;
    const QString text = event->text();
    return !text.isEmpty() && text.front().isPrint()
           && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

TResultGrid::TResultGrid(QWidget* parent)
    : QTableView(parent),
      m_recordView(new TAdoRecordView(this)),
      m_model(new TResultGridModel(m_recordView, this)),
      m_delegate(new TResultGridDelegate(this)),
      m_frozenDelegate(new TResultGridDelegate(this)),
      m_frozenView(new QTableView(this)),
      m_searchEdit(new QLineEdit(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    m_delegate->SetSelectedRowColor(SelectedRowColor());
    m_frozenDelegate->SetSelectedRowColor(SelectedRowColor());
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // AnyKeyPressed lets typing open an editor; keyPressEvent runs first and stops it for a cell
    // that cannot change.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setStyleSheet(LookStyleSheet());
    verticalHeader()->hide();
    // Row height is the font height plus 6 pixels; the fixed view copies it so the rows of both
    // views line up.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // logicalIndexAt gives -1 past the last section, so a click on the empty part of the
        // header asks for no menu.
        const int column = horizontalHeader()->logicalIndexAt(pos);
        if (column >= 0)
            emit TitleMenuRequested(column, horizontalHeader()->mapToGlobal(pos));
    });

    // The fixed columns: a second view over the same model and selection, laid over the left
    // edge and scrolled with the grid's rows only.
    m_frozenView->setModel(m_model);
    // A delegate of its own: a view hears of every editor its delegate closes, and the grid's
    // editors are not the fixed view's.
    m_frozenView->setItemDelegate(m_frozenDelegate);
    // Sharing the selection model gives both views one selection and one current index, so the
    // delegates paint the current cell and the selected rows alike in both.
    m_frozenView->setSelectionModel(selectionModel());
    // Without focus or edit triggers the fixed view only shows; keys and editing always go through
    // the grid.
    m_frozenView->setFocusPolicy(Qt::NoFocus);
    m_frozenView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_frozenView->setStyleSheet(LookStyleSheet());
    m_frozenView->verticalHeader()->hide();
    m_frozenView->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    m_frozenView->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozenView->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_frozenView->horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const int column = m_frozenView->horizontalHeader()->logicalIndexAt(pos);
        if (column >= 0)
            emit TitleMenuRequested(column, m_frozenView->horizontalHeader()->mapToGlobal(pos));
    });
    m_frozenView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozenView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozenView->setFrameShape(QFrame::NoFrame);
    m_frozenView->hide();
    // The grid's viewport goes beneath the overlay, so the fixed columns paint over the left part
    // of the scrolled ones.
    viewport()->stackUnder(m_frozenView);
    // The fixed view lays out rows that have just arrived later than the grid (and never while it
    // is hidden): a range it has not caught up with would cut the grid's value short (the last
    // record fetched to the end of a server cursor) and hand the cut value back to the grid.
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this](int value) {
        // The range is widened to cover both bars before setValue; for example, with the grid's
        // maximum at 500 and the fixed view's still at 480, setting 500 would be clamped to 480
        // and sent back to the grid.
        QScrollBar* frozen = m_frozenView->verticalScrollBar();
        frozen->setRange(qMin(frozen->minimum(), verticalScrollBar()->minimum()),
                         qMax(frozen->maximum(), verticalScrollBar()->maximum()));
        frozen->setValue(value);
    });
    connect(m_frozenView->verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this](int value) {
        // While hidden, the fixed view never lays out its rows, so its values must not move the
        // grid.
        if (!m_frozenView->isHidden())
            verticalScrollBar()->setValue(value);
    });
    // Keeps the fixed copy of a resized column the same width and recomputes the overlay's width.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        m_frozenView->setColumnWidth(column, size);
        UpdateFrozenView();
    });

    // The fixed flags survive a reset that keeps the column count; any other count resets every
    // column to unfixed.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (int(m_fixed.size()) != m_model->columnCount())
            m_fixed.assign(size_t(m_model->columnCount()), false);
        UpdateFrozenView();
    });
    connect(m_recordView, &TAdoRecordView::CurrentChanged, this, [this](qint64 row) { FollowRecordView(row); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { emit SelectionChange(); });
    // Both delegates report their errors through the grid's Report.
    for (TResultGridDelegate* delegate : {m_delegate, m_frozenDelegate})
        delegate->SetErrorHandler([this](const QString& message) { Report(message); });

    m_searchEdit->hide();
    m_searchEdit->installEventFilter(this);
    // textEdited fires only on the user's typing, so the clear() in StartIncrementalSearch starts
    // no search.
    connect(m_searchEdit, &QLineEdit::textEdited, this, [this](const QString& text) { IncrementalSearch(text); });
    connect(m_searchEdit, &QLineEdit::returnPressed, this, [this] {
        m_searchEdit->hide();
        setFocus();
    });
    // editingFinished also fires when the edit loses focus, which hides it.
    connect(m_searchEdit, &QLineEdit::editingFinished, m_searchEdit, &QWidget::hide);
}

bool TResultGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Esc in the search edit closes it and returns focus to the grid; returning true keeps the key
    // from the edit.
    if (watched == m_searchEdit && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_searchEdit->hide();
        setFocus();
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

bool TResultGrid::event(QEvent* event)
{
    // Ctrl+F and the copy key belong to the grid while it has the focus, before any window-wide
    // shortcut: the window's copy command would otherwise share the key and Qt fires neither.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver the key as an ordinary key press to this grid,
        // where keyPressEvent handles it, instead of firing a shortcut.
        if ((key->key() == Qt::Key_F && key->modifiers() == Qt::ControlModifier) || key->matches(QKeySequence::Copy)) {
            event->accept();
            return true;
        }
    }
    return QTableView::event(event);
}

void TResultGrid::StartIncrementalSearch()
{
    // Without a current cell there is no column to search, so no edit opens.
    if (FocusedColumn() < 0)
        return;
    m_searchEdit->clear();
    const int height = m_searchEdit->sizeHint().height();
    // Placed at the bottom-left inside the frame, at most 200 pixels or half the grid wide.
    m_searchEdit->setGeometry(frameWidth(), this->height() - frameWidth() - height, qMin(200, width() / 2), height);
    m_searchEdit->show();
    m_searchEdit->raise();
    m_searchEdit->setFocus();
}

bool TResultGrid::IncrementalSearch(const QString& text)
{
    const int column = FocusedColumn();
    if (column < 0 || text.isEmpty() || !m_recordView->Active())
        return false;
    // Starts at the current row itself (row 0 when there is none) and goes on while EnsureRow
    // returns true; rows above the current one are never searched.
    for (qint64 row = qMax<qint64>(0, m_recordView->CurrentRow()); m_recordView->EnsureRow(row); ++row) {
        // NULL cells are skipped even when their shown text would match; the first match ends the
        // loop.
        if (m_recordView->IsNull(row, column)
            || !m_model->CellText(int(row), column).startsWith(text, Qt::CaseInsensitive))
            continue;
        setCurrentIndex(m_model->index(int(row), column));
        // Reports whether the grid's current index is on the found row after the move.
        return currentIndex().row() == row;
    }
    return false;
}

TResultGrid::~TResultGrid() = default;

void TResultGrid::SetErrorHandler(std::function<void(const QString&)> handler)
{
    m_errorHandler = std::move(handler);
}

void TResultGrid::Report(const QString& message) const
{
    if (m_errorHandler)
        m_errorHandler(message);
    else
        qWarning("%s", qPrintable(message));
}

void TResultGrid::SetReadOnly(bool readOnly)
{
    m_model->SetReadOnly(readOnly);
}

bool TResultGrid::ReadOnly() const
{
    return m_model->ReadOnly();
}

void TResultGrid::RebuildColumns()
{
    m_model->RebuildColumns(); // the header forgets moved, hidden and resized sections
    // After a rebuild every column is unfixed, and the flags are sized to the new column count.
    m_fixed.assign(size_t(m_model->columnCount()), false);
    UpdateFrozenView();
}

void TResultGrid::BeginUpdate()
{
    // A nesting counter: only the outermost BeginUpdate turns painting off.
    if (m_updateDepth++ == 0)
        setUpdatesEnabled(false);
}

void TResultGrid::EndUpdate()
{
    // Painting returns only when the count reaches zero; an EndUpdate with no matching BeginUpdate
    // is ignored.
    if (m_updateDepth > 0 && --m_updateDepth == 0)
        setUpdatesEnabled(true);
}

int TResultGrid::FocusedColumn() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : -1;
}

int TResultGrid::FixedCount() const
{
    return int(std::count(m_fixed.begin(), m_fixed.end(), true));
}

void TResultGrid::HideColumn(int column)
{
    setColumnHidden(column, true);
    UpdateFrozenView();
}

void TResultGrid::SetColumnFixed(int column, bool fixed)
{
    // Columns out of range and calls that change nothing return early, so fixing a column twice
    // does not move it again.
    if (column < 0 || column >= int(m_fixed.size()) || m_fixed[size_t(column)] == fixed)
        return;
    // Fixed columns stand at the left, in the order they were fixed; an unfixed column goes
    // back among the others in its place of the result.
    m_fixed[size_t(column)] = fixed;
    // Example with columns 0 to 4: fixing 1 gives place 0 (order 1,0,2,3,4); fixing 3 then gives
    // place 1 (1,3,0,2,4); unfixing 1 gives place 1 plus one for the unfixed column 0, so 2
    // (3,0,1,2,4).
    int place = FixedCount() - (fixed ? 1 : 0);
    if (!fixed)
        for (int other = 0; other < column; ++other)
            place += m_fixed[size_t(other)] ? 0 : 1;
    horizontalHeader()->moveSection(horizontalHeader()->visualIndex(column), place);
    UpdateFrozenView();
}

bool TResultGrid::IsColumnFixed(int column) const
{
    return column >= 0 && column < int(m_fixed.size()) && m_fixed[size_t(column)];
}

void TResultGrid::UpdateFrozenView()
{
    const int columns = m_model->columnCount();
    int width = 0;
    QHeaderView* frozenHeader = m_frozenView->horizontalHeader();
    // Walks the grid's visual order and moves each logical section to the same visual place in the
    // fixed header, so both views keep one column order.
    for (int visual = 0; visual < columns; ++visual) {
        const int logical = horizontalHeader()->logicalIndex(visual);
        // The overlay shows only columns that are fixed and not hidden; their summed width becomes
        // its width, and a width of zero hides it.
        const bool shown = IsColumnFixed(logical) && !isColumnHidden(logical);
        frozenHeader->moveSection(frozenHeader->visualIndex(logical), visual);
        m_frozenView->setColumnHidden(logical, !shown);
        if (shown) {
            m_frozenView->setColumnWidth(logical, columnWidth(logical));
            width += columnWidth(logical);
        }
    }
    m_frozenView->setVisible(width > 0);
    // Starts inside the frame and covers the viewport plus the title row, so the overlay's own
    // header lies over the grid's.
    m_frozenView->setGeometry(frameWidth(), frameWidth(), width,
                              viewport()->height() + horizontalHeader()->height());
    m_frozenView->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
}

void TResultGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // Skips the overlay while m_frozenView is still null.
    if (m_frozenView)
        UpdateFrozenView();
}

void TResultGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    UpdateFrozenView();
}

QModelIndex TResultGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    // The base move can leave an unfixed cell under the overlay when moving left; the bar then
    // goes back by the gap between the cell's left edge and the overlay's width.
    const int frozenWidth = m_frozenView->isVisible() ? m_frozenView->width() : 0;
    if (cursorAction == MoveLeft && current.isValid() && !IsColumnFixed(current.column())
        && visualRect(current).topLeft().x() < frozenWidth)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + visualRect(current).topLeft().x()
                                        - frozenWidth);
    return current;
}

void TResultGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // A fixed column is always in view under the overlay, so scrolling to it is skipped and the
    // horizontal position stays; an invalid index still goes to the base class.
    if (!index.isValid() || !IsColumnFixed(index.column()))
        QTableView::scrollTo(index, hint);
}

void TResultGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // While following the record view, the move is not written back, which would loop.
    if (!m_following && current.isValid() && current.row() != m_recordView->CurrentRow()) {
        try {
            m_recordView->SetCurrentRow(current.row());
        } catch (const EVgError& error) {
            // The edited row stays current: go back to it once Qt has finished this move.
            QTimer::singleShot(0, this, [this] { FollowRecordView(m_recordView->CurrentRow()); });
            Report(error.message());
        }
    }
    // Sent on every current-cell change, besides the selectionChanged connection in the
    // constructor.
    emit SelectionChange();
}

void TResultGrid::FollowRecordView(qint64 row)
{
    // Rows the model does not have yet, and calls made while already following, are ignored.
    if (row < 0 || row >= m_model->rowCount() || m_following)
        return;
    // Keeps the current column, or uses column 0 when there is no current cell.
    const int column = qMax(0, currentIndex().column());
    if (currentIndex().row() == row)
        return;
    m_following = true;
    // ClearAndSelect with Rows replaces the selection with the whole row; the resulting
    // currentChanged sees m_following and does not write the row back.
    selectionModel()->setCurrentIndex(m_model->index(int(row), column),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_following = false;
}

bool TResultGrid::TellWhyReadOnly()
{
    const QString reason = ResultReadOnlyReason(m_recordView, ReadOnly());
    if (reason.isEmpty())
        return false;
    // Under the current cell, where the typing went; the next key or a moment hides it.
    QRect cell = visualRect(currentIndex()).intersected(viewport()->rect());
    // When the current cell is out of view or missing, the hint is anchored at the viewport's
    // top-left.
    if (cell.isEmpty())
        cell = QRect(QPoint(0, 0), QSize(1, 1));
    QToolTip::showText(viewport()->mapToGlobal(cell.bottomLeft()), reason, viewport());
    return true;
}

void TResultGrid::keyPressEvent(QKeyEvent* event)
{
    try {
        // Insert counts only without modifiers, and delete only with Ctrl alone; both act only
        // when the grid is writable and the record view can modify.
        const bool canChange = !ReadOnly() && m_recordView->CanModify();
        const bool insertKey = event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier;
        const bool deleteKey = event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier;
        if (insertKey && canChange) {
            m_recordView->Insert();
            return;
        }
        if (deleteKey && canChange) {
            if (!m_confirmDelete || m_confirmDelete(QStringLiteral("レコードを削除します。よろしいですか？")))
                m_recordView->Delete();
            return;
        }
        // What is typed into a cell that cannot change opens no editor and is not taken as a
        // search either: the user is told why nothing is edited.
        if ((insertKey || deleteKey || (StartsEditing(event) && currentIndex().isValid()
                                        && !(currentIndex().flags() & Qt::ItemIsEditable)))
            && TellWhyReadOnly())
            return;
        // With no cell editor open, Esc cancels the record's pending insert or edit; with one
        // open, the base class closes the editor.
        if (event->key() == Qt::Key_Escape && state() != EditingState
            && m_recordView->State() != TAdoDataSetState::Browse) {
            m_recordView->Cancel();
            return;
        }
        if (event->key() == Qt::Key_F && event->modifiers() == Qt::ControlModifier) {
            StartIncrementalSearch();
            return;
        }
        if (event->matches(QKeySequence::Copy)) {
            CopySelection();
            return;
        }
        QTableView::keyPressEvent(event);
    } catch (const EVgError& error) {
        Report(error.message());
    }
}

void TResultGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    // The hint appears only when the double-clicked cell is current, no editor opened, and it is
    // neither editable nor checkable.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && index == currentIndex() && state() != EditingState
        && !(index.flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        TellWhyReadOnly();
}

QList<int> TResultGrid::SelectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows << index.row();
    // selectedRows follows the order of selection, so the rows are sorted ascending for copying
    // and deleting.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QString TResultGrid::SelectionText() const
{
    QList<int> rows = SelectedRows();
    QList<int> columns;
    // Columns in their shown order, with hidden ones left out.
    for (int visual = 0; visual < m_model->columnCount(); ++visual) {
        const int logical = horizontalHeader()->logicalIndex(visual);
        if (!isColumnHidden(logical))
            columns << logical;
    }
    // With no selected rows only the current cell is copied; for example, current cell (4, 2)
    // gives a single line with that cell's text and CR LF.
    if (rows.isEmpty()) {
        if (!currentIndex().isValid())
            return QString();
        rows << currentIndex().row();
        columns = {currentIndex().column()};
    }
    QString text;
    for (int row : rows) {
        QStringList cells;
        for (int column : columns)
            cells << (m_recordView->IsNull(row, column) ? QString() : m_model->CellText(row, column));
        text += cells.join(u'\t') + QStringLiteral("\r\n");
    }
    return text;
}

void TResultGrid::CopySelection() const
{
    QApplication::clipboard()->setText(SelectionText());
}

bool TResultGrid::HasSelectionToCopy() const
{
    return currentIndex().isValid() || selectionModel()->hasSelection();
}

void TResultGrid::SelectAllRows()
{
    if (!m_recordView->Active())
        return;
    BeginUpdate();
    try {
        m_recordView->Last(); // every row is fetched
        selectAll();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TResultGrid::DeleteSelectedRows()
{
    QList<int> rows = SelectedRows();
    if (rows.isEmpty() && m_recordView->CurrentRow() >= 0)
        rows << int(m_recordView->CurrentRow());
    // Deleting from the highest row down keeps the indices of the rows still to delete valid; for
    // rows 2 and 5, row 5 goes first.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    BeginUpdate();
    try {
        for (int row : rows) {
            m_recordView->SetCurrentRow(row);
            m_recordView->Delete();
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}
