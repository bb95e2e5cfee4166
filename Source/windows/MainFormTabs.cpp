// The workspace tabs: creating and finding them, the close question and closing, the gate in
// front of every change of the active tab, and reordering tabs by dragging.
#include "windows/MainFormM.h"

#include "Common/VgError.h"
#include "core/AppOption.h"
#include "core/MainDataM.h"
#include "core/Prompter.h"
#include "windows/WorkSpacePageControl.h"
#include "documents/ProcContentFormM.h"
#include "documents/QueryContentFormM.h"
#include "documents/TableContentFormM.h"

#include <QMenu>
#include <QPainter>

namespace {

// Pixels the pointer may move with the button down before a tab drag starts.
constexpr int kDragThreshold = 10;
constexpr int kDropMarkerWidth = 5;

QString FailureMessage(const std::exception& failure)
{
    if (auto* error = dynamic_cast<const EVgError*>(&failure))
        return error->message();
    return QString::fromUtf8(failure.what());
}

} // namespace

bool TMainForm::QueryRunning() const
{
    // After a cancel the data module is idle again while the run still unwinds through its
    // document: that document counts as running until it has returned. So does a document whose
    // result waits for rows behind another statement of the connection, whatever that statement
    // is (the completion's catalog reads there too, and the data module does not count those).
    return (MainData && !MainData->Idle()) || BusyQueryForm();
}

TContentTabSheet* TMainForm::AddQueryTab(const QString& caption)
{
    return AddContentTab(TContentTabSheet::Create<TQueryContentTabSheet>(m_workSpacePageControl), caption);
}

TContentTabSheet* TMainForm::AddTableTab(const QString& caption)
{
    return AddContentTab(TContentTabSheet::Create<TTableContentTabSheet>(m_workSpacePageControl), caption);
}

TContentTabSheet* TMainForm::AddProcTab(const QString& caption)
{
    return AddContentTab(TContentTabSheet::Create<TProcContentTabSheet>(m_workSpacePageControl), caption);
}

TContentTabSheet* TMainForm::AddContentTab(TContentTabSheet* sheet, const QString& caption)
{
    sheet->SetTitle(caption);
    const int index = m_workSpacePageControl->addTab(sheet, caption);
    m_workSpacePageControl->setCurrentIndex(index);
    // The tab's caption is only known once the tab is in the page control.
    sheet->RefreshCaption();
    m_selectTabMenuItem->addAction(sheet->MenuItem());
    sheet->Form()->show();
    return sheet;
}

void TMainForm::NewUntitledQuery()
{
    AddQueryTab(QStringLiteral("Untitled%1").arg(UntitledCounter));
    ++UntitledCounter;
}

QList<TContentTabSheet*> TMainForm::ContentTabs() const
{
    QList<TContentTabSheet*> tabs;
    if (!m_workSpacePageControl)
        return tabs;
    for (int i = 0; i < m_workSpacePageControl->count(); ++i)
        if (auto* tab = qobject_cast<TContentTabSheet*>(m_workSpacePageControl->widget(i)))
            tabs << tab;
    return tabs;
}

TContentTabSheet* TMainForm::GetActiveContentTab() const
{
    return qobject_cast<TContentTabSheet*>(m_workSpacePageControl->currentWidget());
}

TContentTabSheet* TMainForm::GetActiveQueryTab() const
{
    TContentTabSheet* tab = GetActiveContentTab();
    return tab && qobject_cast<TQueryContentForm*>(tab->Form()) ? tab : nullptr;
}

TQueryContentForm* TMainForm::GetActiveQueryForm() const
{
    TContentTabSheet* tab = GetActiveQueryTab();
    return tab ? qobject_cast<TQueryContentForm*>(tab->Form()) : nullptr;
}

TContentTabSheet* TMainForm::FindQueryTabByFile(const QString& path) const
{
    TContentTabSheet* found = nullptr;
    for (TContentTabSheet* tab : ContentTabs()) {
        auto* form = qobject_cast<TQueryContentForm*>(tab->Form());
        if (form && form->FileName() == path)
            found = tab;
    }
    return found;
}

bool TMainForm::CanCloseTab(TContentTabSheet* tab)
{
    auto* form = tab ? qobject_cast<TQueryContentForm*>(tab->Form()) : nullptr;
    if (!form)
        return true;
    bool result = true;
    if (form->IsModified()) {
        const QString title = form->FileTitle().isEmpty() ? tab->Title() : form->FileTitle();
        switch (AskYesNoCancel(QStringLiteral("%1 の変更を保存しますか？").arg(title))) {
        case QMessageBox::Cancel:
            result = false;
            break;
        case QMessageBox::No:
            break;
        default: {
            bool cancelled = false;
            SaveQueryTab(tab, cancelled);
            result = !cancelled;
            break;
        }
        }
    }
    ClosedFiles << form->FileName();
    return result;
}

void TMainForm::FreeTab(TContentTabSheet* tab)
{
    // The page leaves the page control before it goes, so the tab-change gate never sees a
    // document being freed; the tab sheet frees its document and its entry in the tab list.
    if (m_currentPage == tab)
        m_currentPage = nullptr;
    const int index = m_workSpacePageControl->indexOf(tab);
    if (index >= 0)
        m_workSpacePageControl->removeTab(index);
    delete tab;
}

void TMainForm::CloseActiveTab()
{
    if (QueryRunning())
        return;
    TContentTabSheet* tab = GetActiveContentTab();
    if (tab && CanCloseTab(tab))
        FreeTab(tab);
}

void TMainForm::CloseAllTabs(bool& cancelled)
{
    cancelled = false;
    if (QueryRunning()) {
        cancelled = true;
        return;
    }
    for (int i = m_workSpacePageControl->count() - 1; i >= 0; --i) {
        if (m_workSpacePageControl->currentIndex() != i)
            m_workSpacePageControl->setCurrentIndex(i);
        auto* tab = qobject_cast<TContentTabSheet*>(m_workSpacePageControl->widget(i));
        if (!tab)
            continue;
        if (!CanCloseTab(tab)) {
            cancelled = true;
            return;
        }
        FreeTab(tab);
    }
}

// The close button of a tab: the question and the save are that tab's own, whichever tab is
// active.
void TMainForm::WorkSpaceTabSheetCanClose(int index)
{
    if (m_tabDragging)
        WorkSpacePageControlEndDrag();
    if (QueryRunning())
        return;
    auto* tab = qobject_cast<TContentTabSheet*>(m_workSpacePageControl->widget(index));
    if (tab && CanCloseTab(tab))
        FreeTab(tab);
}

// The gate in front of every change of the active tab (tab row, keyboard, tab-list menu,
// commands): a pending edit of the result grid on the page being left is posted first, and
// when that fails the page stays active and the failure is shown.
void TMainForm::WorkSpacePageControlChange(int index)
{
    if (m_revertingPage)
        return;
    QWidget* previous = m_currentPage;
    QWidget* next = m_workSpacePageControl->widget(index);
    if (previous && previous != next) {
        auto* leaving = qobject_cast<TContentTabSheet*>(previous);
        auto* form = leaving ? qobject_cast<TBaseQueryForm*>(leaving->Form()) : nullptr;
        if (form) {
            try {
                form->PostPendingEdits();
            } catch (const std::exception& failure) {
                m_revertingPage = true;
                m_workSpacePageControl->setCurrentWidget(previous);
                m_revertingPage = false;
                ShowErrorMessage(FailureMessage(failure));
                return;
            }
        }
    }
    m_currentPage = next;
    if (auto* tab = qobject_cast<TContentTabSheet*>(next))
        tab->Form()->show();
}

void TMainForm::WorkSpacePageControlMouseDown(const QPoint& position, Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    MouseDownX = position.x();
    MouseDownY = position.y();
    DropTabIndex = m_workSpacePageControl->currentIndex();
}

void TMainForm::WorkSpacePageControlMouseMove(const QPoint& position, Qt::MouseButtons buttons)
{
    if (!(buttons & Qt::LeftButton))
        return;
    if (m_tabDragging) {
        WorkSpacePageControlDragOver(position);
        return;
    }
    if (qAbs(position.x() - MouseDownX) > kDragThreshold || qAbs(position.y() - MouseDownY) > kDragThreshold)
        WorkSpacePageControlStartDrag();
}

void TMainForm::WorkSpacePageControlMouseUp(const QPoint& position, Qt::MouseButton button)
{
    if (button != Qt::LeftButton || !m_tabDragging)
        return;
    WorkSpacePageControlDragDrop(position);
    WorkSpacePageControlEndDrag();
}

void TMainForm::WorkSpacePageControlStartDrag()
{
    if (m_workSpacePageControl->currentIndex() < 0)
        return;
    m_tabDragging = true;
    DropTabIndex = m_workSpacePageControl->currentIndex();
}

void TMainForm::WorkSpacePageControlDragOver(const QPoint& position)
{
    DropTabIndex = m_workSpacePageControl->TabBar()->tabAt(position);
    m_workSpacePageControl->TabBar()->update();
}

void TMainForm::WorkSpacePageControlDragDrop(const QPoint& position)
{
    const int target = m_workSpacePageControl->TabBar()->tabAt(position);
    const int active = m_workSpacePageControl->currentIndex();
    if (target >= 0 && target != active)
        m_workSpacePageControl->TabBar()->moveTab(active, target);
}

void TMainForm::WorkSpacePageControlEndDrag()
{
    m_tabDragging = false;
    DropTabIndex = -1;
    m_workSpacePageControl->TabBar()->update();
}

void TMainForm::WorkSpacePageControlAfterDrawTabs(QPainter& painter)
{
    const int active = m_workSpacePageControl->currentIndex();
    if (!m_tabDragging || DropTabIndex < 0 || DropTabIndex == active)
        return;
    const QRect target = m_workSpacePageControl->TabBar()->tabRect(DropTabIndex);
    // Dragging right marks the inside of the target's right edge, dragging left the outside of
    // its left edge.
    const int left = active < DropTabIndex ? target.right() + 1 - kDropMarkerWidth : target.left() - kDropMarkerWidth;
    painter.save();
    painter.fillRect(QRect(left, target.top(), kDropMarkerWidth, target.height()), QColor(128, 128, 128));
    painter.restore();
}

void TMainForm::JvDragDropDrop(const QStringList& files)
{
    OpenQueryFiles(files);
}

void TMainForm::RecentQueryHistoriesOpenFile(QObject*, const QString& fileName)
{
    OpenQueryFile(fileName);
}
