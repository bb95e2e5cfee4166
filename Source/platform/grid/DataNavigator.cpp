/*
 * A toolbar of eight actions that drive a record view: each action's handler calls the matching
 * view operation when a view is set, then re-evaluates every button. SetRecordView connects the
 * view's state, current-row and row signals to UpdateButtons, so the enabled states also follow
 * changes made elsewhere; SetReadOnly and the constructor likewise end with UpdateButtons. Delete
 * runs only when no confirmation callback is set or the callback returns true.
 */
#include "platform/grid/DataNavigator.h"

#include "platform/ado/AdoRecordView.h"
#include "platform/grid/ResultReadOnlyReason.h"

#include <QAction>

namespace {
// Kept as constants because UpdateButtons rebuilds these two tooltips on every call, appending the
// read-only reason when there is one.
const QString kInsertHint = QStringLiteral("挿入");
const QString kDeleteHint = QStringLiteral("削除");
} // namespace

TDataNavigator::TDataNavigator(QWidget* parent) : QToolBar(parent)
{
    setIconSize(QSize(16, 16));
    // Creates the action, sets its hint and connects triggered to the given handler; the action is
    // returned so the constructor can keep it in its member.
    auto add = [this](const QString& text, const QString& hint, auto slot) {
        QAction* action = addAction(text);
        action->setToolTip(hint);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    // Each handler runs inside Qt's event delivery; the application's notify shows a failure.
    m_first = add(QStringLiteral("|◀"), QStringLiteral("先頭"), [this] { if (m_view) m_view->First(); UpdateButtons(); });
    m_prior = add(QStringLiteral("◀"), QStringLiteral("前"), [this] { if (m_view) m_view->Prior(); UpdateButtons(); });
    m_next = add(QStringLiteral("▶"), QStringLiteral("次"), [this] { if (m_view) m_view->Next(); UpdateButtons(); });
    m_last = add(QStringLiteral("▶|"), QStringLiteral("最後"), [this] { if (m_view) m_view->Last(); UpdateButtons(); });
    m_insert = add(QStringLiteral("+"), kInsertHint, [this] { if (m_view) m_view->Insert(); UpdateButtons(); });
    // With no confirmation callback the record is deleted without asking; a false answer skips the
    // delete but the buttons are still refreshed.
    m_delete = add(QStringLiteral("−"), kDeleteHint, [this] {
        if (m_view && (!m_confirmDelete || m_confirmDelete(QStringLiteral("レコードを削除しますか?"))))
            m_view->Delete();
        UpdateButtons();
    });
    m_post = add(QStringLiteral("✓"), QStringLiteral("更新"), [this] { if (m_view) m_view->Post(); UpdateButtons(); });
    m_cancel = add(QStringLiteral("✕"), QStringLiteral("キャンセル"), [this] { if (m_view) m_view->Cancel(); UpdateButtons(); });
    // With no view yet, active is false, so every action starts disabled.
    UpdateButtons();
}

void TDataNavigator::SetRecordView(TAdoRecordView* view)
{
    // Cuts every connection from the old view to this toolbar, so its signals stop refreshing
    // these buttons after a switch.
    if (m_view)
        disconnect(m_view, nullptr, this, nullptr);
    m_view = view;
    if (m_view) {
        connect(m_view, &TAdoRecordView::StateChanged, this, &TDataNavigator::UpdateButtons);
        connect(m_view, &TAdoRecordView::CurrentChanged, this, &TDataNavigator::UpdateButtons);
        connect(m_view, &TAdoRecordView::RowsReset, this, &TDataNavigator::UpdateButtons);
        connect(m_view, &TAdoRecordView::RowsAppended, this, &TDataNavigator::UpdateButtons);
    }
    UpdateButtons();
}

void TDataNavigator::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    UpdateButtons();
}

void TDataNavigator::UpdateButtons()
{
    const bool active = m_view && m_view->Active();
    const bool browsing = active && m_view->State() == TAdoDataSetState::Browse;
    // Any state other than Browse counts as editing, which is what enables post and cancel.
    const bool editing = active && !browsing;
    const qint64 row = active ? m_view->CurrentRow() : -1;
    const bool canModify = active && !m_readOnly && m_view->CanModify();
    m_first->setEnabled(active && row > 0);
    m_prior->setEnabled(active && row > 0);
    // Next and last stay on at the last loaded row while the view can still fetch more; the
    // short-circuit on active keeps a null view from being read.
    m_next->setEnabled(active && (row + 1 < m_view->RowCount() || m_view->CanFetchMore()));
    m_last->setEnabled(active && (row + 1 < m_view->RowCount() || m_view->CanFetchMore()));
    m_insert->setEnabled(canModify);
    // Delete also needs a current row; row is -1 when the view is inactive.
    m_delete->setEnabled(canModify && row >= 0);
    // A greyed change button says why (a tool button shows its hint even while disabled).
    const QString reason = ResultReadOnlyReason(m_view, m_readOnly);
    m_insert->setToolTip(reason.isEmpty() ? kInsertHint : kInsertHint + u'\n' + reason);
    m_delete->setToolTip(reason.isEmpty() ? kDeleteHint : kDeleteHint + u'\n' + reason);
    m_post->setEnabled(canModify && editing);
    m_cancel->setEnabled(canModify && editing);
}
