#pragma once
#include <QToolBar>
#include <functional>

class QAction;
class TAdoRecordView;

// The data navigator of the result page: first, prior, next, last, insert, delete, post and
// cancel on a record view. The changing buttons are off while the view cannot change its rows
// or the navigator is read-only; delete asks first through the owner's question.
class TDataNavigator : public QToolBar {
    Q_OBJECT
public:
    explicit TDataNavigator(QWidget* parent = nullptr);

    void SetRecordView(TAdoRecordView* view);
    void SetReadOnly(bool readOnly);
    void SetConfirmDelete(std::function<bool(const QString&)> confirm) { m_confirmDelete = std::move(confirm); }

    QAction* FirstAction() const { return m_first; }
    QAction* PriorAction() const { return m_prior; }
    QAction* NextAction() const { return m_next; }
    QAction* LastAction() const { return m_last; }
    QAction* InsertAction() const { return m_insert; }
    QAction* DeleteAction() const { return m_delete; }
    QAction* PostAction() const { return m_post; }
    QAction* CancelAction() const { return m_cancel; }

    // Enables the buttons for the view's state now.
    void UpdateButtons();

private:
    TAdoRecordView* m_view = nullptr;
    bool m_readOnly = false;
    std::function<bool(const QString&)> m_confirmDelete;
    QAction* m_first;
    QAction* m_prior;
    QAction* m_next;
    QAction* m_last;
    QAction* m_insert;
    QAction* m_delete;
    QAction* m_post;
    QAction* m_cancel;
};
