#pragma once
// The data grid's cell editor: per column an ellipsis button (the grid's edit-button event) or
// a drop-down button with a pick list, the column's maximum length, the restriction to the
// list's items, and a commit step that normalises numbers and dates when a changed cell is left.
#include "platform/grids/InplaceEdit.h"

#include <QString>

class TVgColumn;
class TVgDataGrid;
class TVgPopupListbox;

class TVgDataGridInplaceEdit : public TInplaceEdit {
    Q_OBJECT
public:
    enum TButtonKind : unsigned char { bkNone = 0, bkEllipsis = 1, bkPickList = 2 };

    explicit TVgDataGridInplaceEdit(TVgDataGrid* grid);
    ~TVgDataGridInplaceEdit() override;

    void UpdateContents() override;
    void BoundsChanged() override;
    void SetButtonKind(TButtonKind kind);
    TButtonKind ButtonKind() const { return m_buttonKind; }
    QRect ButtonRect() const;
    int ButtonWidth() const { return m_buttonWidth; }

    void OpenPickList();
    void ClosePickList(bool accept);
    bool ListVisible() const { return m_listVisible; }
    TVgPopupListbox* PickListBox() const { return m_pickListBox; }
    void CommitCellText();
    QString StartingText() const { return m_startText; }

protected:
    bool HandlePickListKeys(QKeyEvent* event);
    void UpdateButtonPressed(int x, int y);
    void EndButtonTracking();
    void PickListMouseUp(bool accept);

    void keyPressEvent(QKeyEvent* event) override;
    void KeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void KeyPress(QChar& key) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    TVgDataGrid* VgGrid() const;
    TVgColumn* CurrentColumn() const;
    void ButtonPress(const QPoint& pos);
    // Whether pos falls on the button the editor shows (none when it shows no button).
    bool IsOverButton(const QPoint& pos) const;

    int m_buttonWidth;
    TVgPopupListbox* m_pickListBox = nullptr;
    TVgPopupListbox* m_activeList = nullptr;
    TButtonKind m_buttonKind = bkNone;
    bool m_listVisible = false;
    bool m_tracking = false;
    bool m_pressed = false;
    QString m_startText;
};
