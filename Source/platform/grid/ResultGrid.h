#pragma once
#include "platform/grid/ResultGridModel.h"

#include <QTableView>
#include <functional>

class QLineEdit;
class TAdoRecordView;
class TResultGridDelegate;

// The result grid (replacing the data-aware grid pack): a table view over TResultGridModel with
// the grid's look (flat titles in the fixed colour, selected rows filled, silver lines), row
// selection of many rows, columns fixed to the left (kept in view while the rest scrolls),
// hidden columns, copying, and the keys of a data grid: Insert adds a record, Ctrl+Delete
// deletes it (after the delete question), Esc cancels an edit. Moving to another row posts a
// pending edit; a failing post keeps the row and reports the error. Typing into a result that
// cannot be changed opens no editor: a hint at the cell says why. A record made current (the
// last one, fetched to the end) is scrolled into view and selected.
//
// Ctrl+F starts the incremental search: what is typed into the small edit at the grid's foot
// moves to the first record, from the current one on, whose focused-column text starts with it
// (letter case ignored); Enter, Esc or leaving the edit ends it.
//
// Copying: the selected rows (or, with none, the current cell) as text, the visible columns in
// their shown order separated by tabs, every line ended by CR LF; a NULL copies as nothing.
class TResultGrid : public QTableView {
    Q_OBJECT
public:
    // Colours of the look, as Qt colours ($BBGGRR values of the original look).
    static QColor FixedColor() { return QColor(0xDD, 0xDE, 0xD3); }       // $D3DEDD
    static QColor SelectedRowColor() { return QColor(0xB6, 0xBD, 0xD2); } // $D2BDB6
    static QColor LineColor() { return QColor(0xC0, 0xC0, 0xC0); }        // silver

    explicit TResultGrid(QWidget* parent = nullptr);
    ~TResultGrid() override;

    TResultGridModel* GridModel() const { return m_model; }
    TAdoRecordView* RecordView() const { return m_recordView; }

    // Seams the owner fills: the delete question (true = delete) and the error box.
    void SetConfirmDelete(std::function<bool(const QString&)> confirm) { m_confirmDelete = std::move(confirm); }
    void SetErrorHandler(std::function<void(const QString&)> handler);

    // Read-only: no editing, inserting or deleting through the grid.
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const;

    // Clears the columns and builds one per field of the record view (100 pixels, Lite,
    // nothing fixed or hidden).
    void RebuildColumns();

    // Repaints once after a batch of changes.
    void BeginUpdate();
    void EndUpdate();

    // The focused column (of the current cell), or -1.
    int FocusedColumn() const;
    // The column whose title the mouse is on (set when the title menu opens), or -1.
    int HotColumn() const { return m_hotColumn; }
    void SetHotColumn(int column) { m_hotColumn = column; }

    void HideColumn(int column);
    void SetColumnFixed(int column, bool fixed);
    bool IsColumnFixed(int column) const;

    QString SelectionText() const;
    void CopySelection() const;
    // Whether there is a selection or a current cell to copy.
    bool HasSelectionToCopy() const;
    // Selects every record (fetching all of them).
    void SelectAllRows();
    // Deletes the selected records (the current one when none is selected), without asking.
    void DeleteSelectedRows();
    QList<int> SelectedRows() const;

    // The incremental search: opens its edit / finds the text from the current record on.
    void StartIncrementalSearch();
    bool IncrementalSearch(const QString& text);
    QLineEdit* SearchEdit() const { return m_searchEdit; }

signals:
    // The current row or the selection changed.
    void SelectionChange();
    // The title menu is asked for at a column.
    void TitleMenuRequested(int column, const QPoint& globalPos);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void updateGeometries() override;

private:
    void Report(const QString& message) const;
    // Shows why the rows cannot be changed beside the current cell; false when they can be.
    bool TellWhyReadOnly();
    void UpdateFrozenView();
    void FollowRecordView(qint64 row);
    int FixedCount() const;

    TAdoRecordView* m_recordView;
    TResultGridModel* m_model;
    TResultGridDelegate* m_delegate;
    TResultGridDelegate* m_frozenDelegate;
    QTableView* m_frozenView;
    QLineEdit* m_searchEdit;
    std::vector<bool> m_fixed; // by logical column
    int m_hotColumn = -1;
    int m_updateDepth = 0;
    bool m_following = false;
    std::function<bool(const QString&)> m_confirmDelete;
    std::function<void(const QString&)> m_errorHandler;
};
