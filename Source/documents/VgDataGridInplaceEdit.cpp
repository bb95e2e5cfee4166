/*
 * Cell editor of the data grid: a line edit that, for the current column, shows an ellipsis
 * button, a drop-down button with a pick list, or no button. UpdateContents picks the button kind
 * from the column's button style and pick list, and SetButtonKind then sets read-only state and
 * text margins. Mouse presses and Alt+Up/Down open a popup list. The list closes on Enter, Escape,
 * a click outside (seen through an application-wide event filter) or a mouse release in the list,
 * and may write the chosen item into the editor. Navigation keys commit the text first, row keys
 * go to the grid, and CommitCellText normalizes number and date cells, restoring the starting text
 * on failure.
 */
#include "documents/VgDataGridInplaceEdit.h"

#include "documents/VgCellConversions.h"
#include "documents/VgDataGrid.h"
#include "documents/VgPopupListbox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionButton>

#include <limits>

using namespace VgCellConversions;

namespace {
// A line edit cuts at 32,767 characters unless told otherwise.
constexpr int kUnlimitedLength = std::numeric_limits<int>::max();
}

TVgDataGridInplaceEdit::TVgDataGridInplaceEdit(TVgDataGrid* grid)
    : TInplaceEdit(grid), m_buttonWidth(style()->pixelMetric(QStyle::PM_ScrollBarExtent))
{
    // Mouse tracking lets plain moves reach mouseMoveEvent, which switches the cursor over the
    // button.
    setMouseTracking(true);
}

TVgDataGridInplaceEdit::~TVgDataGridInplaceEdit()
{
    // The filter is still installed if the editor dies while the list is open.
    qApp->removeEventFilter(this);
    delete m_pickListBox;
}

TVgDataGrid* TVgDataGridInplaceEdit::VgGrid() const
{
    return static_cast<TVgDataGrid*>(Grid());
}

TVgColumn* TVgDataGridInplaceEdit::CurrentColumn() const
{
    const TVgDataGrid* grid = VgGrid();
    const int col = grid->Col();
    // The grid may have more columns than column descriptions; callers treat null as a plain
    // column with no button.
    return col < grid->Columns().Count() ? grid->Columns().Items(col) : nullptr;
}

void TVgDataGridInplaceEdit::UpdateContents()
{
    TVgColumn* column = CurrentColumn();
    TButtonKind kind = bkNone;
    if (column) {
        switch (column->ButtonStyle()) {
        case cbsEllipsis: kind = bkEllipsis; break;
        case cbsNone: kind = bkNone; break;
        case cbsAuto:
            // Auto shows a drop-down only for a non-empty list on a writable column. HasPickList
            // is checked first so PickList() does not create an empty list.
            if (column->HasPickList() && !column->PickList().isEmpty() && !column->ReadOnly())
                kind = bkPickList;
            break;
        }
    }
    SetButtonKind(kind);
    // Before the loading: the line edit re-sets its text on a new maximum, losing the selection.
    if (column)
        setMaxLength(column->MaxLength() > 0 ? column->MaxLength() : kUnlimitedLength);
    // The base then loads the cell text; m_startText keeps that text for CommitCellText to restore
    // when the input is rejected.
    TInplaceEdit::UpdateContents();
    m_startText = text();
}

void TVgDataGridInplaceEdit::SetButtonKind(TButtonKind kind)
{
    m_buttonKind = kind;
    if (kind == bkPickList) {
        if (!m_pickListBox) {
            m_pickListBox = new TVgPopupListbox(this);
            m_pickListBox->OnMouseUp = [this](bool accept) { PickListMouseUp(accept); };
        }
        m_activeList = m_pickListBox;
    } else {
        m_activeList = nullptr;
    }
    const TVgColumn* column = CurrentColumn();
    // Limit-to-list makes the editor read-only, so text arrives only through the list or
    // KeyPress's letter match.
    setReadOnly(column && (column->ReadOnly() || (kind == bkPickList && column->LimitToList())));
    BoundsChanged();
    update();
}

QRect TVgDataGridInplaceEdit::ButtonRect() const
{
    if (m_buttonKind == bkNone)
        return {};
    // A strip of scroll-bar width at the right edge, full height.
    return QRect(QPoint(width() - m_buttonWidth, 0), QPoint(width(), height()));
}

void TVgDataGridInplaceEdit::BoundsChanged()
{
    // The right margin reserves the button's width so text does not run under it.
    setTextMargins(2, 2, m_buttonKind != bkNone ? m_buttonWidth : 2, 0);
}

// ---- painting and mouse ----

void TVgDataGridInplaceEdit::paintEvent(QPaintEvent* event)
{
    TInplaceEdit::paintEvent(event);
    if (m_buttonKind == bkNone)
        return;
    QPainter painter(this);
    // The rectangle runs to width() and height(), one past the last pixel, so it is shrunk by one.
    const QRect button = ButtonRect().adjusted(0, 0, -1, -1);
    QStyleOptionButton face;
    face.initFrom(this);
    face.rect = button;
    face.state = QStyle::State_Enabled | (m_pressed ? QStyle::State_Sunken : QStyle::State_Raised);
    if (m_buttonKind == bkEllipsis) {
        if (m_pressed)
            face.features |= QStyleOptionButton::Flat;
        style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &face, &painter, this);
        // Three squares of side height/8 (at least 1), with one side of gap between them, span
        // five sides and are centred. For example, height 20 gives side 2 and a 10 px pattern. A
        // pressed button shifts them by one pixel.
        const int side = std::max(height() / 8, 1);
        const int shift = m_pressed ? 1 : 0;
        int x = button.left() + (button.width() - side * 5) / 2 + shift;
        const int y = button.top() + (button.height() - side) / 2 + shift;
        for (int i = 0; i < 3; ++i, x += side * 2)
            painter.fillRect(QRect(x, y, side, side), Qt::black);
        return;
    }
    if (!m_activeList)
        face.state &= ~QStyle::State_Enabled;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &face, &painter, this);
    QStyleOption arrow = face;
    arrow.rect = button.adjusted(3, 3, -3, -3);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
}

void TVgDataGridInplaceEdit::UpdateButtonPressed(int x, int y)
{
    // Pressed means the pointer is over the button; only a change triggers a repaint.
    const bool pressed = ButtonRect().contains(x, y);
    if (pressed != m_pressed) {
        m_pressed = pressed;
        update(ButtonRect());
    }
}

void TVgDataGridInplaceEdit::EndButtonTracking()
{
    if (!m_tracking)
        return;
    // (-1, -1) lies outside any button, so the pressed state clears.
    UpdateButtonPressed(-1, -1);
    m_tracking = false;
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
}

void TVgDataGridInplaceEdit::ButtonPress(const QPoint& pos)
{
    if (m_buttonKind == bkEllipsis) {
        VgGrid()->FireEditButtonClick();
    } else if (m_listVisible) {
        ClosePickList(false);
    } else {
        // Tracking lets a drag from the button into the list hand the press over (see
        // mouseMoveEvent).
        m_tracking = true;
        UpdateButtonPressed(pos.x(), pos.y());
        if (m_activeList)
            OpenPickList();
    }
}

bool TVgDataGridInplaceEdit::IsOverButton(const QPoint& pos) const
{
    return m_buttonKind != bkNone && ButtonRect().contains(pos);
}

void TVgDataGridInplaceEdit::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Only a left click on the button is intercepted; other presses go to the line edit.
    if (event->button() == Qt::LeftButton && IsOverButton(pos)) {
        ButtonPress(pos);
        event->accept();
        return;
    }
    TInplaceEdit::mousePressEvent(event);
}

void TVgDataGridInplaceEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Double clicks on the button are swallowed so they do not select text.
    if (IsOverButton(pos)) {
        event->accept();
        return;
    }
    // In a read-only editor with a button, a double click on the text acts as a button press, for
    // example opening the list.
    if (event->button() == Qt::LeftButton && isReadOnly() && m_buttonKind != bkNone) {
        ButtonPress(pos);
        event->accept();
        return;
    }
    TInplaceEdit::mouseDoubleClickEvent(event);
}

void TVgDataGridInplaceEdit::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    setCursor(IsOverButton(pos) ? Qt::ArrowCursor : Qt::IBeamCursor);
    if (m_tracking) {
        UpdateButtonPressed(pos.x(), pos.y());
        const QPoint global = event->globalPosition().toPoint();
        // m_listVisible is only true after OpenPickList, which runs with m_pickListBox as the
        // active list.
        if (m_listVisible && m_pickListBox->geometry().contains(global)) {
            // Pressing the button and dragging into the list selects an item there.
            EndButtonTracking();
            QWidget* target = m_pickListBox->viewport();
            const QPointF local = target->mapFromGlobal(global);
            // The synthesized press plus the grab make the ongoing drag and its release go to the
            // list's viewport.
            QMouseEvent press(QEvent::MouseButtonPress, local, event->globalPosition(), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &press);
            target->grabMouse();
            return;
        }
    }
    TInplaceEdit::mouseMoveEvent(event);
}

void TVgDataGridInplaceEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // Read before EndButtonTracking clears m_pressed.
    const bool wasPressed = m_pressed;
    EndButtonTracking();
    if (event->button() == Qt::LeftButton && m_buttonKind == bkEllipsis && wasPressed)
        VgGrid()->FireEditButtonClick();
    TInplaceEdit::mouseReleaseEvent(event);
}

// ---- pick list ----

void TVgDataGridInplaceEdit::OpenPickList()
{
    if (m_listVisible || !m_activeList)
        return;
    TVgDataGrid* grid = VgGrid();
    TVgColumn* column = CurrentColumn();
    TVgPopupListbox* list = m_activeList;
    list->setFont(font());
    list->setPalette([&] {
        QPalette colours = list->palette();
        colours.setColor(QPalette::Base, palette().color(QPalette::Base));
        return colours;
    }());
    // A copy, so OnInitPickList can change the items for this cell without changing the column.
    QStringList items = column && column->HasPickList() ? column->PickList() : QStringList();
    if (grid->OnInitPickList)
        grid->OnInitPickList(this, column ? column->Title()->Caption() : QString(), grid->Col(), grid->Row(), items);
    list->SetItems(items);
    // Visible rows are the lesser of the item count and DropDownRows (7 without a column). For
    // example, 12 items and 7 rows give a height of 7 × ItemHeight + 4.
    const int rows = std::min<int>(int(list->count()), column ? int(column->DropDownRows()) : 7);
    const int listHeight = rows * list->ItemHeight() + 4;
    int selected = -1;
    // A case-insensitive match with the editor text is selected; otherwise the first item is.
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text().compare(text(), Qt::CaseInsensitive) == 0) {
            selected = i;
            break;
        }
    }
    if (selected < 0 && list->count() > 0)
        selected = 0;
    list->setCurrentRow(selected);
    // Room for a scroll bar is added only when items outnumber the visible rows.
    const int scrollBar = list->count() > rows ? list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    const int listWidth = std::max(width(), list->WidestItemWidth() + scrollBar + 2 * list->frameWidth());
    QPoint position = mapToGlobal(QPoint(0, height()));
    const QScreen* screen = this->screen();
    // Without a screen, the bottom is set so the test below never flips the list.
    const int screenBottom = screen ? screen->geometry().bottom() + 1 : position.y() + listHeight;
    // The list opens above the editor when it would pass the screen bottom. For example, an editor
    // ending at y 1000 with a 150 px list on a 1080 px screen flips up.
    if (position.y() + listHeight > screenBottom)
        position = mapToGlobal(QPoint(0, 0)) - QPoint(0, listHeight);
    list->setGeometry(QRect(position, QSize(listWidth, listHeight)));
    list->show();
    list->raise();
    m_listVisible = true;
    // A press anywhere else closes the list, as a click outside a drop-down does.
    qApp->installEventFilter(this);
    update();
}

void TVgDataGridInplaceEdit::ClosePickList(bool accept)
{
    if (!m_listVisible)
        return;
    qApp->removeEventFilter(this);
    // Releases any grab, such as the list viewport's grab from a drag into the list.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    QString value;
    // Only a selected current item counts; otherwise an accept writes an empty text.
    if (QListWidgetItem* item = m_activeList->currentItem(); item && item->isSelected())
        value = item->text();
    m_activeList->hide();
    m_listVisible = false;
    update();
    // A read-only editor still takes the value when the grid's CanEditModify returns true.
    if (accept && (Grid()->CanEditModify() || !isReadOnly())) {
        setText(value);
        SetModified(true);
    }
}

void TVgDataGridInplaceEdit::PickListMouseUp(bool accept)
{
    ClosePickList(accept);
}

bool TVgDataGridInplaceEdit::eventFilter(QObject* watched, QEvent* event)
{
    // Always returns false, so the press still reaches its target after closing the list.
    if (m_listVisible && event->type() == QEvent::MouseButtonPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Presses on the editor, the list or any child of the list keep it open.
        const bool ours = widget && (widget == this || widget == m_pickListBox || m_pickListBox->isAncestorOf(widget));
        if (widget && !ours)
            ClosePickList(false);
    }
    return false;
}

bool TVgDataGridInplaceEdit::event(QEvent* event)
{
    // A window that is no longer active cancels a press on the button, as a lost capture does.
    if (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::UngrabMouse)
        EndButtonTracking();
    return TInplaceEdit::event(event);
}

bool TVgDataGridInplaceEdit::HandlePickListKeys(QKeyEvent* event)
{
    const int key = event->key();
    const bool alt = event->modifiers() & Qt::AltModifier;
    // Enter accepts and Escape cancels, both only without Alt.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) && m_listVisible && !alt) {
        ClosePickList(key != Qt::Key_Escape);
        return true;
    }
    // Alt+Up or Alt+Down toggles the list; closing it this way accepts.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && alt) {
        if (m_listVisible)
            ClosePickList(true);
        else
            OpenPickList();
        return true;
    }
    // While the list is open, other keys go to it, so arrows move its selection instead of
    // editing.
    if (m_listVisible) {
        QCoreApplication::sendEvent(m_activeList, event);
        return true;
    }
    return false;
}

// ---- keys ----

void TVgDataGridInplaceEdit::keyPressEvent(QKeyEvent* event)
{
    // Only pick-list editors route keys through the list handling.
    if (m_buttonKind == bkPickList && HandlePickListKeys(event)) {
        event->accept();
        return;
    }
    TInplaceEdit::keyPressEvent(event);
}

void TVgDataGridInplaceEdit::KeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // Other modifier bits are masked off so the exact Ctrl-only test still holds.
    const Qt::KeyboardModifiers modifiers = shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // Ctrl+Enter on an ellipsis column fires the button; key 0 consumes the key.
    if (m_buttonKind == bkEllipsis && (key == Qt::Key_Return || key == Qt::Key_Enter)
        && modifiers == Qt::ControlModifier) {
        VgGrid()->FireEditButtonClick();
        key = 0;
        return;
    }
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The text is committed before the grid moves, so conversion applies to the cell being
        // left.
        CommitCellText();
        break;
    default:
        break;
    }
    // Row keys (append, insert, delete) go to the grid and are consumed here.
    if (VgGrid()->AcceptsRowKey(key, shift)) {
        VgGrid()->KeyDown(key, shift);
        key = 0;
        return;
    }
    TInplaceEdit::KeyDown(key, shift);
}

void TVgDataGridInplaceEdit::KeyPress(QChar& key)
{
    TInplaceEdit::KeyPress(key);
    // Control characters and keys already cleared by the base are skipped; only read-only
    // pick-list editors do the letter lookup.
    if (key.isNull() || key.unicode() < 0x20 || m_buttonKind != bkPickList || !isReadOnly())
        return;
    // A list-bound cell takes the first item that starts with the typed letter.
    TVgColumn* column = CurrentColumn();
    // An open list supplies its current items, which may include OnInitPickList's changes.
    const QStringList items = m_listVisible ? m_activeList->Items()
                                            : (column && column->HasPickList() ? column->PickList() : QStringList());
    const QString typed = QString(key).toUpper();
    for (const QString& item : items) {
        // The first item in list order whose first character matches the key, ignoring case, wins;
        // for example, 'b' picks "black" if it comes before "Blue".
        if (!item.isEmpty() && QString(item.at(0)).toUpper() == typed) {
            setText(item);
            // The grid cell is written at once and the key cleared, so the letter itself is not
            // inserted.
            Grid()->SetCells(Grid()->Col(), Grid()->Row(), item);
            SetModified(true);
            key = QChar();
            return;
        }
    }
}

void TVgDataGridInplaceEdit::focusOutEvent(QFocusEvent* event)
{
    // Closes without accepting, then commits whatever was typed.
    ClosePickList(false);
    CommitCellText();
    TInplaceEdit::focusOutEvent(event);
}

// ---- commit ----

void TVgDataGridInplaceEdit::CommitCellText()
{
    // An unmodified editor commits nothing and does not fire OnUserChanged.
    if (!Modified())
        return;
    TVgDataGrid* grid = VgGrid();
    const int col = grid->Col();
    const int row = grid->Row();
    if (const TVgColumn* column = CurrentColumn()) {
        // Works on the grid's stored cell text; an empty cell is left unchanged but still fires
        // OnUserChanged.
        const QString cellText = grid->Cells(col, row);
        if (!cellText.isEmpty()) {
            std::optional<QString> result = cellText;
            if (column->Format() == cfNumber) {
                const auto number = TryStrToFloat(cellText);
                result = number ? std::optional<QString>(FloatToStr(*number)) : std::nullopt;
            } else if (column->Format() == cfDate) {
                // A cell starting with any of these letters, ignoring case, becomes today's date.
                if (QStringLiteral("NTHJD").contains(cellText.at(0).toUpper())) {
                    result = DateToStr(QDate::currentDate());
                } else {
                    const auto date = TryStrToDate(cellText);
                    result = date ? std::optional<QString>(DateToStr(*date)) : std::nullopt;
                }
            }
            if (result) {
                grid->SetCells(col, row, *result);
            } else {
                // Rejected text: beep, put the starting text back into both the editor and the
                // cell, and clear the modified flag. OnUserChanged still fires below.
                QApplication::beep();
                const QString start = m_startText;
                grid->SetEditText(col, row, start);
                grid->SetCells(col, row, start);
                SetModified(false);
            }
        }
    }
    if (grid->OnUserChanged)
        grid->OnUserChanged(this);
}
