#pragma once
// The drop-down list of the data grid's cell editor: a bordered top-level list that never takes
// the keyboard focus (the editor keeps it and passes keys on) and selects items by incremental
// search over what was typed within 2 seconds.
#include <QListWidget>
#include <functional>

class TVgPopupListbox : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kSearchTimeoutMs = 2000;
    static constexpr int kMaxSearchLength = 32;

    explicit TVgPopupListbox(QWidget* owner);

    // The millisecond clock of the search; tests replace it.
    std::function<qint64()> Clock;
    // Left button released: accept tells whether the point lay within the list.
    std::function<void(bool accept)> OnMouseUp;

    int ItemHeight() const;
    void SetItems(const QStringList& items);
    QStringList Items() const;
    QString SearchText() const { return m_searchText; }
    // The width of the widest item text.
    int WidestItemWidth() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_searchText;
    qint64 m_lastKeyTime = 0;
};
