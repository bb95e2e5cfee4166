#pragma once
#include "explorers/ExplorerFormM.h"
#include "explorers/HistoryListModel.h"

#include <QDateTime>
#include <QString>

class QMenu;
class QPlainTextEdit;
class QSplitter;
class QTreeView;

// The history explorer: the statements executed in the open project, newest first, with the
// time of each run, read from and written to the project's history table; under the list the
// focused entry's whole text.
class THistoryExplorerForm : public TExplorerForm {
    Q_OBJECT
public:
    explicit THistoryExplorerForm(QWidget* parent = nullptr);
    ~THistoryExplorerForm() override;

    void ApplyOptions() override;

    QTreeView* HistoryTree() const { return m_historyTree; }
    THistoryListModel* HistoryModel() const { return m_model; }
    QPlainTextEdit* HistoryMemo() const { return m_historyMemo; }
    QMenu* HistoryPopupMenu() const { return m_popupMenu; }

    // Lists the project's history.
    void LoadHistory();
    // Empties the list and the memo (the closed project's text does not stay on show).
    void CloseHistory();
    // Lists a run at once and hands it to the project's history writer; the entry takes the ID
    // the database gave it once it is stored. An entry that could not be stored leaves the list,
    // and the user is told. Raises when no project is open; nothing is listed then.
    void AddHistory(const QString& sql, const QDateTime& executeTime);
    // Deletes the row of that ID; nothing when there is none.
    void DeleteHistory(int historyID);
    // The menu's "削除": every selected entry, row and list entry.
    void DeleteSelected();
    // The focused entry's ID (-1 without one; waits for it to be stored) and text (empty
    // without one).
    int SelectedHistoryID();
    QString SelectedSQL() const;

private:
    // Takes the writer's outcomes: stored entries get their IDs, failed ones leave the list.
    void ApplyWriteOutcomes();
    // Waits until every entry handed to the writer is stored (or failed), and applies that.
    void SettleWrites();
    void HistoryTreeFocusChanged(const QModelIndex& current);
    void HistoryTreeDblClick(const QModelIndex& index);

    THistoryListModel* m_model = nullptr;
    QSplitter* m_splitter = nullptr;
    QTreeView* m_historyTree = nullptr;
    QPlainTextEdit* m_historyMemo = nullptr;
    QMenu* m_popupMenu = nullptr;
};

// The history explorer of the process (set while it exists).
extern THistoryExplorerForm* HistoryExplorerForm;
