#pragma once
#include "documents/ContentFormM.h"
#include "platform/ado/AdoDataSet.h"

#include <QPointer>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class TAdoRecordView;
class TDataNavigator;
class TMemoLines;
class TResultGrid;

// The base of every document that runs SQL (query, table and procedure windows): the result
// pane (a result dataset made anew for every run, the grid, the message memo, the filter bar,
// the record counter, the navigation toolbar) and the fixed execution sequence. Descendants
// fill in PrepareSQL; everything else runs here in the same order for every kind of document.
//
// Layout, top to bottom: EditorPanel (the descendants' editors), the splitter, ResultPanel with
// the pages "結果" (toolbars and grid) and "出力" (the memo the executor writes to).
class TBaseQueryForm : public TContentForm {
    Q_OBJECT
public:
    explicit TBaseQueryForm(QWidget* owner = nullptr);
    ~TBaseQueryForm() override;

    // Execution operations, in the order the design gives them.
    virtual void CreateResultDataSet();
    virtual void PrepareSQL();
    virtual void ShowResult();
    virtual void ClearResult();
    virtual void ExecuteQuery();
    virtual void PostPendingEdits();
    void ApplyOptions() override;

    void UpdateRecordCount();
    bool IsResultPaneVisible() const;
    void SetResultPaneVisible(bool visible);

    // While ExecuteQuery runs (its script is in the executor).
    bool Executing() const { return m_executing; }
    // While ExecuteQuery runs, or a move of the result waits for rows behind another statement
    // of the connection with the window's events going on: nothing may free the document or its
    // result meanwhile.
    bool Busy() const;
    // Closing the document: at once when it is not busy; otherwise what runs on the connection
    // is cancelled, and close runs once ExecuteQuery has returned and the result waits no more,
    // so nothing frees the dataset under them.
    void RequestClose(std::function<void()> close);

    QString SQL() const { return m_sql; }
    void SetSQL(const QString& sql) { m_sql = sql; }

    // Components.
    QWidget* EditorPanel() const { return m_editorPanel; }
    QSplitter* EditorResultSplitter() const { return m_splitter; }
    QWidget* ResultPanel() const { return m_resultPanel; }
    QTabWidget* ResultPageControl() const { return m_resultPageControl; }
    QWidget* GridTabSheet() const { return m_gridTabSheet; }
    QWidget* TextTabSheet() const { return m_textTabSheet; }
    TBetterADODataSet* ResultDataSet() const { return m_resultDataSet; }
    TAdoRecordView* ResultSource() const;
    TResultGrid* ResultGrid() const { return m_resultGrid; }
    QPlainTextEdit* ResultMemo() const { return m_resultMemo; }
    QLineEdit* FilterEdit() const { return m_filterEdit; }
    QLabel* RecCountLabel() const { return m_recCountLabel; }
    TDataNavigator* DBNavigator1() const { return m_navigator; }
    QToolBar* NavigationToolBar() const { return m_navigationToolBar; }
    QToolBar* FilterToolBar() const { return m_filterToolBar; }
    QMenu* GridDataPopupMenu() const { return m_gridDataPopupMenu; }
    QMenu* GridTitlePopupMenu() const { return m_gridTitlePopupMenu; }

    // Actions.
    QAction* ApplyFilterAction() const { return m_applyFilterAction; }
    QAction* ClearFilterAction() const { return m_clearFilterAction; }
    QAction* CopySelectionAction() const { return m_copySelectionAction; }
    QAction* ExportToExcelAction() const { return m_exportToExcelAction; }
    QAction* ExportToCsvAction() const { return m_exportToCsvAction; }
    QAction* ExportToSqlAction() const { return m_exportToSqlAction; }
    QAction* SetNullAction() const { return m_setNullAction; }
    QAction* CopyColumnTitleAction() const { return m_copyColumnTitleAction; }
    QAction* SetFixedColAction() const { return m_setFixedColAction; }
    QAction* BlobShowViewerAction() const { return m_blobShowViewerAction; }
    QAction* BlobLoadFromFileAction() const { return m_blobLoadFromFileAction; }
    QAction* BlobSaveToFileAction() const { return m_blobSaveToFileAction; }
    QAction* DeleteSelectedAction() const { return m_deleteSelectedAction; }
    QAction* SelectAllAction() const { return m_selectAllAction; }
    QAction* FilterThisValueAction() const { return m_filterThisValueAction; }
    QAction* CopyToFilterAction() const { return m_copyToFilterAction; }
    QAction* HideColumnAction() const { return m_hideColumnAction; }
    QAction* CustomizeColAction() const { return m_customizeColAction; }
    QAction* AddFilterAction() const { return m_addFilterAction; }
    QAction* RemoveFilterAction() const { return m_removeFilterAction; }

    // Event handlers.
    void ActionListUpdate();
    void ResultSourceStateChange();
    void ResultPageControlChange();
    void ResultGridSelectionChange();
    void ResultGridDrawCell(qint64 row, int column, QString& text, QColor& color);
    void GridTitlePopupMenuPopup();
    void FormDeactivate();

    // Action handlers (BaseQueryFormFilter.cpp, BaseQueryFormCommands.cpp).
    void ApplyFilterActionExecute();
    void ClearFilterActionExecute();
    void FilterThisValueActionExecute();
    void AddFilterActionExecute();
    void CopyToFilterActionExecute();
    void RemoveFilterActionExecute();
    void CopySelectionActionExecute();
    void DeleteSelectedActionExecute();
    void SelectAllActionExecute();
    void SetNullActionExecute();
    void CopyColumnTitleActionExecute();
    void SetFixedColActionExecute();
    void HideColumnActionExecute();
    void CustomizeColActionExecute();
    void BlobLoadFromFileActionExecute();
    void BlobSaveToFileActionExecute();
    // Opens a BLOB viewer on the focused value, owned by this document (several may be open).
    void BlobShowViewerActionExecute();
    void ExportToCsvActionExecute();
    void ExportToExcelActionExecute();
    void ExportToSqlActionExecute();

    // The filter of the BLOB file dialogs.
    static QString BlobFileFilter();

protected:
    // A descendant whose destructor frees children of its own calls this first.
    void StopDeactivationWatch();

private:
    void ShowFinalPage();
    void CreateLayout();
    void CreateActions();
    void CreateMenus();
    QAction* NewAction(const QString& caption, const QString& hint = QString(), const QKeySequence& shortcut = {});
    bool ResultActive() const;
    bool FocusedColumnIsBlob() const;
    // The focused field's filter condition ("name = value" / "name IS NULL").
    QString FocusedValueCondition() const;
    void ApplyFilterText(const QString& text);
    void ResetFilter();
    bool CanChangeData() const;
    void RunPendingClose();

    QWidget* m_editorPanel = nullptr;
    QSplitter* m_splitter = nullptr;
    QWidget* m_resultPanel = nullptr;
    QTabWidget* m_resultPageControl = nullptr;
    QWidget* m_gridTabSheet = nullptr;
    QWidget* m_textTabSheet = nullptr;
    QToolBar* m_navigationToolBar = nullptr;
    QToolBar* m_filterToolBar = nullptr;
    TDataNavigator* m_navigator = nullptr;
    QLabel* m_recCountLabel = nullptr;
    QLineEdit* m_filterEdit = nullptr;
    QToolButton* m_applyFilterToolButton = nullptr;
    TResultGrid* m_resultGrid = nullptr;
    QPlainTextEdit* m_resultMemo = nullptr;
    TMemoLines* m_memoLines = nullptr;
    QMenu* m_gridDataPopupMenu = nullptr;
    QMenu* m_gridTitlePopupMenu = nullptr;
    QPointer<TBetterADODataSet> m_resultDataSet;
    QString m_sql;
    bool m_executing = false;
    // While a filter is cleared, the rows it brings back move the grid's current cell; the
    // counter keeps the filtered figures until the user next moves the selection.
    bool m_holdRecordCount = false;
    std::function<void()> m_pendingClose;
    // The focus leaving the document stands in for the window's deactivation.
    QMetaObject::Connection m_deactivationWatch;

    QAction* m_applyFilterAction = nullptr;
    QAction* m_clearFilterAction = nullptr;
    QAction* m_copySelectionAction = nullptr;
    QAction* m_exportToExcelAction = nullptr;
    QAction* m_exportToCsvAction = nullptr;
    QAction* m_exportToSqlAction = nullptr;
    QAction* m_setNullAction = nullptr;
    QAction* m_copyColumnTitleAction = nullptr;
    QAction* m_setFixedColAction = nullptr;
    QAction* m_blobShowViewerAction = nullptr;
    QAction* m_blobLoadFromFileAction = nullptr;
    QAction* m_blobSaveToFileAction = nullptr;
    QAction* m_deleteSelectedAction = nullptr;
    QAction* m_selectAllAction = nullptr;
    QAction* m_filterThisValueAction = nullptr;
    QAction* m_copyToFilterAction = nullptr;
    QAction* m_hideColumnAction = nullptr;
    QAction* m_customizeColAction = nullptr;
    QAction* m_addFilterAction = nullptr;
    QAction* m_removeFilterAction = nullptr;
};
