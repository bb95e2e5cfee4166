/*
 * The query document is a vertical splitter with an editor panel above a result pane. The pane's
 * tabs hold a grid, with navigation and filter toolbars, and a read-only text output. The
 * constructor builds the actions, then the widgets that show them, then the menus.
 * ActionListUpdate recomputes which commands are enabled on selection, state and menu events.
 * ExecuteQuery clears the old result, makes a fresh dataset, runs PrepareSQL and then the SQL
 * through MainData; ShowResult then binds the dataset to the grid's record view and picks the tab.
 * A close requested while a run or a fetch wait is under way is stored and carried out later by
 * RunPendingClose.
 */
#include "documents/BaseQueryFormM.h"

#include "Common/TextFileEncoding.h"
#include "Common/VgError.h"
#include "Common/VgFormat.h"
#include "core/AppOption.h"
#include "core/FontSubstitution.h"
#include "core/MainDataM.h"
#include "core/MessageLines.h"
#include "core/Prompter.h"
#include "documents/DataSetExportDataM.h"
#include "platform/ado/AdoRecordView.h"
#include "platform/grid/DataNavigator.h"
#include "platform/grid/ResultGrid.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Height the result pane gets whenever SetResultPaneVisible shows it.
constexpr int kResultPanelHeight = 200;
// Width of the splitter handle while the pane is shown; a hidden pane sets it to 0.
constexpr int kSplitterHeight = 5;

} // namespace

TBaseQueryForm::TBaseQueryForm(QWidget* owner) : TContentForm(owner)
{
    // Order matters: the layout puts the actions on toolbars and the grid, the menus need both the
    // actions and the grid, and ActionListUpdate reads the grid.
    CreateActions();
    CreateLayout();
    CreateMenus();
    ActionListUpdate();
    // The window's deactivation: the focus leaving the document posts a pending edit.
    m_deactivationWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Runs only when the focus moves from inside this document to outside it or to no widget
        // at all; for example, old inside and now null (the application losing focus) posts the
        // edit.
        if (!old || !isAncestorOf(old) || (now && isAncestorOf(now)))
            return;
        // An error from posting is shown here, because an exception must not leave a slot that Qt
        // calls.
        try {
            FormDeactivate();
        } catch (const EVgError& error) {
            ShowErrorMessage(error.message());
        }
    });
}

TBaseQueryForm::~TBaseQueryForm()
{
    // The watch is cut first, so focus moves caused by the deletions below cannot reach members
    // already freed.
    StopDeactivationWatch();
    // The document is freed only once its run is over (RequestClose); a dataset still open is
    // closed with the document.
    delete m_resultDataSet;
}

void TBaseQueryForm::StopDeactivationWatch()
{
    // Children freed from here on (by a descendant's destructor or by Qt after this one) move
    // the focus as they go, and the watch would then run on members being freed. Closing posts
    // nothing: the main window posts a pending edit before it leaves the tab.
    disconnect(m_deactivationWatch);
}

// The tooltip falls back to the caption when there is no hint. The shortcut is limited to this
// form and its children, and addAction registers the action so that its shortcut fires while the
// focus is inside the form.
QAction* TBaseQueryForm::NewAction(const QString& caption, const QString& hint, const QKeySequence& shortcut)
{
    auto* action = new QAction(caption, this);
    action->setToolTip(hint.isEmpty() ? caption : hint);
    action->setStatusTip(hint);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    addAction(action);
    return action;
}

void TBaseQueryForm::CreateActions()
{
    m_applyFilterAction = NewAction(QStringLiteral("フィルタの適用"), QStringLiteral("フィルタを適用または解除します"));
    m_applyFilterAction->setCheckable(true);
    m_clearFilterAction = NewAction(QStringLiteral("すべてのフィルタを解除"));
    m_copySelectionAction = NewAction(QStringLiteral("選択データをコピー"),
                                      QStringLiteral("選択範囲をクリップボードにコピーします"), QKeySequence(Qt::CTRL | Qt::Key_C));
    // The grid takes Ctrl+C itself; the key shows in the menus but is no shortcut of the form,
    // where it would make the main window's copy command ambiguous in every other control.
    m_copySelectionAction->setShortcutContext(Qt::WidgetShortcut);
    m_exportToExcelAction = NewAction(QStringLiteral("EXCELに出力"), QStringLiteral("結果をExcelファイルに保存します"));
    m_exportToCsvAction = NewAction(QStringLiteral("CSVに出力"), QStringLiteral("結果をCSVファイルに保存します"));
    m_exportToSqlAction = NewAction(QStringLiteral("SQLに出力"), QStringLiteral("結果をSQLファイルに保存します"));
    // Ctrl+Backspace for SetNull is later narrowed to the grid alone, together with select-all.
    m_setNullAction = NewAction(QStringLiteral("項目値をNULLにする"), QString(), QKeySequence(Qt::CTRL | Qt::Key_Backspace));
    m_copyColumnTitleAction = NewAction(QStringLiteral("列名をコピー"));
    m_setFixedColAction = NewAction(QStringLiteral("列の固定/解除"));
    m_setFixedColAction->setCheckable(true);
    m_blobShowViewerAction = NewAction(QStringLiteral("BLOBビューアで表示..."));
    m_blobLoadFromFileAction = NewAction(QStringLiteral("BLOBをファイルから読み込み..."));
    m_blobSaveToFileAction = NewAction(QStringLiteral("BLOBをファイルに書き出し..."));
    m_deleteSelectedAction = NewAction(QStringLiteral("選択行をすべて削除"));
    m_selectAllAction = NewAction(QStringLiteral("すべて選択"), QString(), QKeySequence(Qt::CTRL | Qt::Key_A));
    m_filterThisValueAction = NewAction(QStringLiteral("クイックフィルタ"));
    m_copyToFilterAction = NewAction(QStringLiteral("列名をフィルタに挿入"));
    m_hideColumnAction = NewAction(QStringLiteral("列を表示しない"));
    m_customizeColAction = NewAction(QStringLiteral("表示列のカスタマイズ..."));
    m_addFilterAction = NewAction(QStringLiteral("この値をフィルタに追加"));
    m_removeFilterAction = NewAction(QStringLiteral("最後のフィルタを削除"));

    connect(m_applyFilterAction, &QAction::triggered, this, [this] {
        // The toggle is ours to set: undo Qt's own flip first.
        m_applyFilterAction->setChecked(!m_applyFilterAction->isChecked());
        // ApplyFilterActionExecute reads isChecked as the state before the click. With the filter
        // off, a click makes Qt check the action and the lambda uncheck it; the execute then
        // applies the filter and checks it. If SetFilter throws, the action stays unchecked.
        ApplyFilterActionExecute();
    });
    connect(m_clearFilterAction, &QAction::triggered, this, &TBaseQueryForm::ClearFilterActionExecute);
    connect(m_copySelectionAction, &QAction::triggered, this, &TBaseQueryForm::CopySelectionActionExecute);
    connect(m_setNullAction, &QAction::triggered, this, &TBaseQueryForm::SetNullActionExecute);
    connect(m_copyColumnTitleAction, &QAction::triggered, this, &TBaseQueryForm::CopyColumnTitleActionExecute);
    connect(m_setFixedColAction, &QAction::triggered, this, &TBaseQueryForm::SetFixedColActionExecute);
    connect(m_blobLoadFromFileAction, &QAction::triggered, this, &TBaseQueryForm::BlobLoadFromFileActionExecute);
    connect(m_blobSaveToFileAction, &QAction::triggered, this, &TBaseQueryForm::BlobSaveToFileActionExecute);
    connect(m_blobShowViewerAction, &QAction::triggered, this, &TBaseQueryForm::BlobShowViewerActionExecute);
    connect(m_exportToCsvAction, &QAction::triggered, this, &TBaseQueryForm::ExportToCsvActionExecute);
    connect(m_exportToExcelAction, &QAction::triggered, this, &TBaseQueryForm::ExportToExcelActionExecute);
    connect(m_exportToSqlAction, &QAction::triggered, this, &TBaseQueryForm::ExportToSqlActionExecute);
    connect(m_deleteSelectedAction, &QAction::triggered, this, &TBaseQueryForm::DeleteSelectedActionExecute);
    connect(m_selectAllAction, &QAction::triggered, this, &TBaseQueryForm::SelectAllActionExecute);
    connect(m_filterThisValueAction, &QAction::triggered, this, &TBaseQueryForm::FilterThisValueActionExecute);
    connect(m_copyToFilterAction, &QAction::triggered, this, &TBaseQueryForm::CopyToFilterActionExecute);
    connect(m_hideColumnAction, &QAction::triggered, this, &TBaseQueryForm::HideColumnActionExecute);
    connect(m_customizeColAction, &QAction::triggered, this, &TBaseQueryForm::CustomizeColActionExecute);
    connect(m_addFilterAction, &QAction::triggered, this, &TBaseQueryForm::AddFilterActionExecute);
    connect(m_removeFilterAction, &QAction::triggered, this, &TBaseQueryForm::RemoveFilterActionExecute);
}

void TBaseQueryForm::CreateLayout()
{
    auto* layout = new QVBoxLayout(this);
    // No margins, so the splitter fills the whole document.
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("EditorResultSplitter"));
    m_splitter->setHandleWidth(kSplitterHeight);
    m_splitter->setChildrenCollapsible(true);
    layout->addWidget(m_splitter);
    m_editorPanel = new QWidget(m_splitter);
    m_editorPanel->setObjectName(QStringLiteral("EditorPanel"));
    m_resultPanel = new QWidget(m_splitter);
    m_resultPanel->setObjectName(QStringLiteral("ResultPanel"));
    m_splitter->addWidget(m_editorPanel);
    m_splitter->addWidget(m_resultPanel);
    // On resize the editor takes the extra height and the result pane keeps its own.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);

    auto* resultLayout = new QVBoxLayout(m_resultPanel);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    m_resultPageControl = new QTabWidget(m_resultPanel);
    m_resultPageControl->setObjectName(QStringLiteral("ResultPageControl"));
    m_resultPageControl->setTabPosition(QTabWidget::South);
    m_resultPageControl->setFont(SettingFont(m_resultPageControl->font(), QStringLiteral("Tahoma"), 9));
    resultLayout->addWidget(m_resultPageControl);

    // The tab pages are made without a parent; addTab below reparents them into the tab widget.
    m_gridTabSheet = new QWidget;
    auto* gridLayout = new QVBoxLayout(m_gridTabSheet);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    m_navigationToolBar = new QToolBar(m_gridTabSheet);
    m_navigationToolBar->setObjectName(QStringLiteral("NavigationToolBar"));
    m_navigationToolBar->addAction(m_copySelectionAction);
    m_navigationToolBar->addAction(m_exportToExcelAction);
    m_navigationToolBar->addAction(m_exportToCsvAction);
    m_navigationToolBar->addAction(m_exportToSqlAction);
    m_navigationToolBar->addSeparator();
    // The navigator is bound to the record view only after the grid exists, because ResultSource
    // reads it from the grid.
    m_navigator = new TDataNavigator(m_navigationToolBar);
    m_navigator->setObjectName(QStringLiteral("DBNavigator1"));
    m_navigationToolBar->addWidget(m_navigator);
    m_navigationToolBar->addSeparator();
    m_recCountLabel = new QLabel(QStringLiteral("レコード数: (不明)"), m_navigationToolBar);
    m_recCountLabel->setObjectName(QStringLiteral("RecCountLabel"));
    m_navigationToolBar->addWidget(m_recCountLabel);
    gridLayout->addWidget(m_navigationToolBar);

    m_filterToolBar = new QToolBar(m_gridTabSheet);
    m_filterToolBar->setObjectName(QStringLiteral("FilterToolBar"));
    m_filterEdit = new QLineEdit(m_filterToolBar);
    m_filterEdit->setObjectName(QStringLiteral("FilterEdit"));
    m_filterEdit->setToolTip(QStringLiteral("フィルタ条件を入力してください"));
    m_filterEdit->setPlaceholderText(QStringLiteral("フィルタ条件を入力してください"));
    // The edit takes the toolbar's width beside the apply button.
    m_filterEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_filterToolBar->addWidget(m_filterEdit);
    m_applyFilterToolButton = new QToolButton(m_filterToolBar);
    m_applyFilterToolButton->setObjectName(QStringLiteral("ApplyFilterToolButton"));
    m_applyFilterToolButton->setDefaultAction(m_applyFilterAction);
    m_filterToolBar->addWidget(m_applyFilterToolButton);
    gridLayout->addWidget(m_filterToolBar);

    m_resultGrid = new TResultGrid(m_gridTabSheet);
    m_resultGrid->setObjectName(QStringLiteral("ResultGrid"));
    // The grid's own keys work while the grid has the focus, and only then: elsewhere in the
    // document the main window's commands on the same keys (select-all) are the ones meant.
    for (QAction* action : {m_selectAllAction, m_setNullAction}) {
        action->setShortcutContext(Qt::WidgetShortcut);
        m_resultGrid->addAction(action);
    }
    // The grid's delete confirmation and its errors go through the application's dialogs, as the
    // navigator's do.
    m_resultGrid->SetConfirmDelete([](const QString& question) { return ConfirmOkCancel(question); });
    m_resultGrid->SetErrorHandler([](const QString& message) { ShowErrorMessage(message); });
    // The form gets every cell's text and colour before it is drawn, so it can replace them for
    // NULL, memo and BLOB fields.
    m_resultGrid->GridModel()->SetDrawCell([this](qint64 row, int column, QString& text, QColor& color) {
        ResultGridDrawCell(row, column, text, color);
    });
    gridLayout->addWidget(m_resultGrid, 1);
    m_navigator->SetRecordView(ResultSource());
    m_navigator->SetConfirmDelete([](const QString& question) { return ConfirmOkCancel(question); });

    m_textTabSheet = new QWidget;
    auto* textLayout = new QVBoxLayout(m_textTabSheet);
    textLayout->setContentsMargins(0, 0, 0, 0);
    m_resultMemo = new QPlainTextEdit(m_textTabSheet);
    m_resultMemo->setObjectName(QStringLiteral("ResultMemo"));
    m_resultMemo->setReadOnly(true);
    m_resultMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_resultMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_resultMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textLayout->addWidget(m_resultMemo);
    // m_memoLines wraps the output text and is given to ExecuteSQL, so the run's messages appear
    // in the output tab.
    m_memoLines = new TMemoLines(m_resultMemo);

    m_resultPageControl->addTab(m_gridTabSheet, QStringLiteral("結果"));
    m_resultPageControl->addTab(m_textTabSheet, QStringLiteral("出力"));
    connect(m_resultPageControl, &QTabWidget::currentChanged, this, &TBaseQueryForm::ResultPageControlChange);
    connect(m_resultGrid, &TResultGrid::SelectionChange, this, &TBaseQueryForm::ResultGridSelectionChange);
    connect(ResultSource(), &TAdoRecordView::StateChanged, this, &TBaseQueryForm::ResultSourceStateChange);
    // A background fetch appends rows after the run returns, so the count follows each batch.
    connect(ResultSource(), &TAdoRecordView::RowsAppended, this, &TBaseQueryForm::UpdateRecordCount);
    // Gives the result pane its initial height.
    SetResultPaneVisible(true);
}

void TBaseQueryForm::CreateMenus()
{
    m_gridDataPopupMenu = new QMenu(this);
    m_gridDataPopupMenu->addAction(m_copySelectionAction);
    m_gridDataPopupMenu->addAction(m_deleteSelectedAction);
    m_gridDataPopupMenu->addAction(m_selectAllAction);
    m_gridDataPopupMenu->addSeparator();
    m_gridDataPopupMenu->addAction(m_filterThisValueAction);
    m_gridDataPopupMenu->addAction(m_clearFilterAction);
    m_gridDataPopupMenu->addSeparator();
    m_gridDataPopupMenu->addAction(m_addFilterAction);
    m_gridDataPopupMenu->addAction(m_removeFilterAction);
    m_gridDataPopupMenu->addSeparator();
    m_gridDataPopupMenu->addAction(m_setNullAction);
    m_gridDataPopupMenu->addAction(m_blobShowViewerAction);
    m_gridDataPopupMenu->addAction(m_blobLoadFromFileAction);
    m_gridDataPopupMenu->addAction(m_blobSaveToFileAction);
    // The menu's commands depend on the focused column, which can change between showings, so
    // their enabled state is recomputed each time the menu opens.
    connect(m_gridDataPopupMenu, &QMenu::aboutToShow, this, &TBaseQueryForm::ActionListUpdate);
    m_resultGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_resultGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // For a scroll area Qt gives the context-menu position in viewport coordinates, so the
        // viewport maps it to the screen.
        m_gridDataPopupMenu->popup(m_resultGrid->viewport()->mapToGlobal(pos));
    });

    m_gridTitlePopupMenu = new QMenu(this);
    m_gridTitlePopupMenu->addAction(m_copyColumnTitleAction);
    m_gridTitlePopupMenu->addAction(m_copyToFilterAction);
    m_gridTitlePopupMenu->addSeparator();
    m_gridTitlePopupMenu->addAction(m_setFixedColAction);
    m_gridTitlePopupMenu->addAction(m_hideColumnAction);
    m_gridTitlePopupMenu->addAction(m_customizeColAction);
    connect(m_gridTitlePopupMenu, &QMenu::aboutToShow, this, &TBaseQueryForm::GridTitlePopupMenuPopup);
    connect(m_resultGrid, &TResultGrid::TitleMenuRequested, this, [this](int column, const QPoint& globalPos) {
        // The hot column is set before popup, so the aboutToShow handler and the menu's commands
        // all read the column whose title was clicked.
        m_resultGrid->SetHotColumn(column);
        m_gridTitlePopupMenu->popup(globalPos);
    });
}

TAdoRecordView* TBaseQueryForm::ResultSource() const
{
    // Null when there is no grid, so callers during construction must not rely on it.
    return m_resultGrid ? m_resultGrid->RecordView() : nullptr;
}

bool TBaseQueryForm::ResultActive() const
{
    // Reflects the dataset; the record view can be inactive while this is true, for example when
    // the cursor lacks bookmarks and the view is left unbound.
    return m_resultDataSet && m_resultDataSet->Active();
}

// --- execution sequence ---------------------------------------------------------------------

void TBaseQueryForm::ExecuteQuery()
{
    // A second entry would close and free the dataset the first one is running, or the one a
    // move waits on.
    if (m_executing)
        throw EVgError(QStringLiteral("クエリーは実行中です"));
    // A result still waiting for rows would have its dataset closed under it.
    if (Busy())
        throw EVgError(QStringLiteral("結果の行を読み込み中です"));
    ClearResult(); // a failure here leaves at once, without the display step
    // The failure is held so that ShowResult runs after a failed run too, and the messages written
    // to the output tab are shown before the error is rethrown.
    std::exception_ptr failure;
    m_executing = true;
    try {
        CreateResultDataSet();
        PrepareSQL();
        MainData->ExecuteSQL(m_sql, m_resultDataSet, m_memoLines);
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared before ShowResult, so that Busy is false when RunPendingClose checks it.
    m_executing = false;
    // The guard runs as the function leaves, whether it returns or rethrows, and RunPendingClose
    // only queues the close, so the close comes after ExecuteQuery has returned.
    const auto closeIfAsked = qScopeGuard([this] { RunPendingClose(); });
    ShowResult();
    if (failure)
        std::rethrow_exception(failure);
}

bool TBaseQueryForm::Busy() const
{
    // Busy covers both a run in progress and an open result that is waiting for the driver.
    return m_executing || (m_resultDataSet && m_resultDataSet->WaitingForDriver());
}

void TBaseQueryForm::RequestClose(std::function<void()> close)
{
    // Nothing is running, so the close runs at once.
    if (!Busy()) {
        close();
        return;
    }
    // A second request while busy replaces the first. When this document's run is going, or
    // MainData is not idle, the execution is cancelled so that the wait ends sooner.
    m_pendingClose = std::move(close);
    // The run of this document, or the one its result waits behind.
    if (MainData && (m_executing || !MainData->Idle()))
        MainData->CancelExecute();
}

// When ExecuteQuery returns and when the result's wait has ended.
void TBaseQueryForm::RunPendingClose()
{
    // Nothing is done without a stored close or while still busy; the next call, from
    // ExecuteQuery's end or DriverWaitEnded, tries again.
    if (!m_pendingClose || Busy())
        return;
    // Later, so that ExecuteQuery or the move that waited has left this object before the close
    // may free it; a run or a wait begun by then puts it off again.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The state is checked again because a new run or wait may have begun before the
            // queued call runs.
            if (!m_pendingClose || Busy())
                return;
            // The close is moved to a local and the member cleared before the call, because the
            // close may destroy this object; a moved-from std::function is not guaranteed empty,
            // hence the explicit reset.
            const auto close = std::move(m_pendingClose);
            m_pendingClose = nullptr;
            close();
        },
        Qt::QueuedConnection);
}

// The dataset object is closed but kept until CreateResultDataSet replaces it. The view is
// detached, and the output and the filter are cleared, so no old rows or filter survive into the
// next run.
void TBaseQueryForm::ClearResult()
{
    if (m_resultDataSet)
        m_resultDataSet->Close();
    ResultSource()->SetDataSet(nullptr);
    m_resultMemo->clear();
    m_filterEdit->clear();
    ResultSource()->SetFilter(QString(), false);
    m_applyFilterAction->setChecked(false);
    UpdateRecordCount();
}

void TBaseQueryForm::CreateResultDataSet()
{
    // The old dataset is closed and freed before a new one is made, so only one result dataset
    // exists at a time.
    if (m_resultDataSet) {
        m_resultDataSet->Close();
        delete m_resultDataSet;
    }
    m_resultDataSet = new TBetterADODataSet(this);
    // The end of a driver wait is one of the two points where a deferred close may run.
    connect(m_resultDataSet, &TAdoDataSet::DriverWaitEnded, this, &TBaseQueryForm::RunPendingClose);
    m_resultDataSet->SetParamCheck(false);
    m_resultDataSet->SetInitialFetchSize(1);
    m_resultDataSet->SetBackgroundFetchSize(20);
}

// Does nothing here; it runs between creating the dataset and executing the SQL, so the SQL is
// final before it goes to MainData.
void TBaseQueryForm::PrepareSQL() {}

void TBaseQueryForm::ShowResult()
{
    // A hidden pane is shown at half the form's height. Example: form and splitter 600 tall gives
    // half 300 and editor 600 - 300 - 5 = 295.
    if (!IsResultPaneVisible()) {
        SetResultPaneVisible(true);
        const int total = m_splitter->height();
        const int half = int(std::lround(height() / 2.0));
        m_splitter->setSizes({qMax(0, total - half - kSplitterHeight), half});
    }
    try {
        if (ResultActive()) {
            // A cursor without bookmarks is not bound to the grid; messages in the output tab tell
            // the user why.
            if (m_resultDataSet->SupportsBookmarks()) {
                // Only a non-empty result is moved to its first row and resynced.
                if (!m_resultDataSet->Eof()) {
                    m_resultDataSet->MoveFirst();
                    m_resultDataSet->Resync();
                }
                ResultSource()->SetDataSet(m_resultDataSet);
            } else {
                ResultSource()->SetDataSet(nullptr);
                m_memoLines->Add(QStringLiteral("ブックマークをサポートしていないカーソルが返されました。"));
                m_memoLines->Add(QStringLiteral("結果データをグリッドに表示できません。"));
                m_memoLines->Add(QStringLiteral("クライアントカーソルを使用してください。"));
            }
            UpdateRecordCount();
        } else {
            ResultSource()->SetDataSet(nullptr);
        }

        // BeginUpdate and EndUpdate stay paired: the catch ends the update before rethrowing.
        m_resultGrid->BeginUpdate();
        try {
            m_resultGrid->RebuildColumns();
            const bool canEdit = ApplicationOption.QueryCanEditData;
            // With editing off nothing changes data: the grid, the navigator and the data menu
            // all go through the same read-only source.
            m_resultGrid->SetReadOnly(!canEdit);
            m_navigator->SetReadOnly(!canEdit);
            ResultSource()->SetReadOnly(!canEdit);
            if (ResultSource()->Active()) {
                // Each column's look follows its field class: a check box for booleans, owner
                // drawing for memo and BLOB (drawn through ResultGridDrawCell), plain cells
                // otherwise.
                for (int column = 0; column < ResultSource()->FieldCount(); ++column) {
                    switch (AdoFieldClassOf(ResultSource()->FieldDef(column).DataType)) {
                    case TAdoFieldClass::Boolean:
                        m_resultGrid->GridModel()->SetVision(column, TGridColumnVision::CheckBox);
                        break;
                    case TAdoFieldClass::Memo:
                    case TAdoFieldClass::Blob:
                        m_resultGrid->GridModel()->SetVision(column, TGridColumnVision::OwnerDraw);
                        break;
                    default:
                        m_resultGrid->GridModel()->SetVision(column, TGridColumnVision::Lite);
                        break;
                    }
                }
            }
        } catch (...) {
            m_resultGrid->EndUpdate();
            throw;
        }
        m_resultGrid->EndUpdate();

        m_resultMemo->setFont(SettingFont(m_resultMemo->font(), ApplicationOption.ViewGeneralFont,
                                     ApplicationOption.ViewGeneralFontSize));
        m_resultGrid->setFont(SettingFont(m_resultGrid->font(), ApplicationOption.ViewResultFont,
                                     ApplicationOption.ViewResultFontSize));
    } catch (...) {
        ShowFinalPage();
        throw;
    }
    ShowFinalPage();
    ActionListUpdate();
}

// With an open result the grid takes the focus; otherwise the output tab is shown, scrolled to its
// last line, where a run's messages end.
void TBaseQueryForm::ShowFinalPage()
{
    if (ResultActive()) {
        m_resultPageControl->setCurrentWidget(m_gridTabSheet);
        m_resultGrid->setFocus();
    } else {
        m_resultPageControl->setCurrentWidget(m_textTabSheet);
        m_resultMemo->moveCursor(QTextCursor::End);
        m_resultMemo->ensureCursorVisible();
        m_resultMemo->setFocus();
    }
}

void TBaseQueryForm::PostPendingEdits()
{
    // Only an open result can hold an edit to post.
    if (ResultActive())
        ResultSource()->CheckBrowseMode();
}

void TBaseQueryForm::ApplyOptions()
{
    TContentForm::ApplyOptions();
    // Only the grid's font is applied here; the output font follows at the next ShowResult.
    m_resultGrid->setFont(SettingFont(m_resultGrid->font(), ApplicationOption.ViewResultFont,
                                 ApplicationOption.ViewResultFontSize));
}

// --- pane, counter, handlers -----------------------------------------------------------------

bool TBaseQueryForm::IsResultPaneVisible() const
{
    const QList<int> sizes = m_splitter->sizes();
    // The pane counts as visible while the splitter's second section has height.
    return sizes.size() > 1 && sizes[1] > 0;
}

void TBaseQueryForm::SetResultPaneVisible(bool visible)
{
    m_splitter->setHandleWidth(visible ? kSplitterHeight : 0);
    // The total is at least 206, so the sizes make sense before the splitter is laid out. Example:
    // height 0 gives total 206, and showing sets {1, 200}.
    const int total = qMax(m_splitter->height(), kResultPanelHeight + kSplitterHeight + 1);
    if (visible)
        m_splitter->setSizes({qMax(1, total - kResultPanelHeight - kSplitterHeight), kResultPanelHeight});
    else
        m_splitter->setSizes({total, 0});
}

void TBaseQueryForm::UpdateRecordCount()
{
    TAdoRecordView* source = ResultSource();
    if (!ResultActive() || !source->Active()) {
        m_recCountLabel->setText(QStringLiteral("レコード: (なし)"));
        return;
    }
    if (m_resultDataSet->CursorLocation() == TAdoCursorLocation::Client)
        m_recCountLabel->setText(VgFormat(QStringLiteral("レコード: %.0n / %.0n"),
                                          {double(source->RecNo()), double(source->RowCount())}));
    else
        m_recCountLabel->setText(VgFormat(QStringLiteral("レコード: %.0n / ???"), {double(source->RecNo())}));
}

void TBaseQueryForm::ActionListUpdate()
{
    const bool active = ResultActive();
    const int focused = m_resultGrid->FocusedColumn();
    // A focused column counts only if it is within the result's fields.
    const bool hasFocused = active && focused >= 0 && focused < ResultSource()->FieldCount();
    for (QAction* action : {m_copySelectionAction, m_applyFilterAction, m_clearFilterAction, m_removeFilterAction,
                            m_customizeColAction})
        action->setEnabled(active);
    // With editing off, or a result that maps onto no keyed table, the commands that change
    // data are off too.
    const bool canChange = active && CanChangeData();
    m_deleteSelectedAction->setEnabled(canChange);
    m_setNullAction->setEnabled(canChange);
    m_filterThisValueAction->setEnabled(hasFocused);
    m_addFilterAction->setEnabled(hasFocused);
    m_blobLoadFromFileAction->setEnabled(canChange && hasFocused && FocusedColumnIsBlob());
    m_blobSaveToFileAction->setEnabled(hasFocused && FocusedColumnIsBlob());
    m_blobShowViewerAction->setEnabled(hasFocused && FocusedColumnIsBlob());
    // Excel export also needs the export data module, which may be absent.
    m_exportToExcelAction->setEnabled(active && DataSetExportData);
    m_exportToCsvAction->setEnabled(active);
    m_exportToSqlAction->setEnabled(active);
}

bool TBaseQueryForm::FocusedColumnIsBlob() const
{
    const int focused = m_resultGrid->FocusedColumn();
    if (!ResultSource()->Active() || focused < 0 || focused >= ResultSource()->FieldCount())
        return false;
    const TAdoFieldClass kind = AdoFieldClassOf(ResultSource()->FieldDef(focused).DataType);
    // Memo columns count too, so the BLOB viewer, load and save commands apply to them as well.
    return kind == TAdoFieldClass::Blob || kind == TAdoFieldClass::Memo;
}

// The rows can go without a run of this document (a connection change closes every result):
// the counter goes with them.
void TBaseQueryForm::ResultSourceStateChange()
{
    // The count is refreshed only when rows go away; while the rows stay, the count follows
    // selection changes and appended rows.
    if (!ResultSource()->Active())
        UpdateRecordCount();
    ActionListUpdate();
}

void TBaseQueryForm::ResultPageControlChange()
{
    // Switching to the output tab scrolls it back to its cursor, which ShowFinalPage placed at the
    // end.
    if (m_resultPageControl->currentWidget() == m_textTabSheet)
        m_resultMemo->ensureCursorVisible();
}

void TBaseQueryForm::ResultGridSelectionChange()
{
    // ResetFilter sets m_holdRecordCount, so selection changes during its SetFilter call do not
    // count rows.
    if (!m_holdRecordCount)
        UpdateRecordCount();
    ActionListUpdate();
}

void TBaseQueryForm::ResultGridDrawCell(qint64 row, int column, QString& text, QColor& color)
{
    try {
        TAdoRecordView* source = ResultSource();
        // NULL is shown as text in blue, whatever the field's class.
        if (source->IsNull(row, column)) {
            text = QStringLiteral("(NULL)");
            color = Qt::blue;
            return;
        }
        const TAdoFieldClass kind = AdoFieldClassOf(source->FieldDef(column).DataType);
        if (kind == TAdoFieldClass::Memo) {
            // Text reaches the layer as Unicode and is shown as it is; only a value that came as
            // bytes (a long binary in a memo column) is read like a text file of unknown code.
            const QVariant value = source->Value(row, column);
            if (value.typeId() == QMetaType::QByteArray) {
                TTextEncoding encoding = teAutoDetect;
                // The detected encoding comes back through the reference; it is not used further
                // here.
                text = DecodeTextBytes(value.toByteArray(), encoding, false);
            } else {
                text = value.toString();
            }
            color = Qt::darkGreen; // clGreen is $008000
        } else if (kind == TAdoFieldClass::Blob) {
            text = QStringLiteral("(BLOB)");
            color = Qt::darkGreen;
        }
    } catch (...) {
        // A field that cannot be read keeps the cell's default text.
    }
}

void TBaseQueryForm::GridTitlePopupMenuPopup()
{
    // The check mark shows whether the hot column set just before popup is fixed, so the toggle's
    // label matches what a click will do.
    m_setFixedColAction->setChecked(m_resultGrid->IsColumnFixed(m_resultGrid->HotColumn()));
}

void TBaseQueryForm::FormDeactivate()
{
    // Only a record in an edit or insert state is posted; browsing needs nothing.
    if (ResultActive() && ResultSource()->State() != TAdoDataSetState::Browse)
        ResultSource()->CheckBrowseMode();
}
