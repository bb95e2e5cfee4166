#pragma once
// A string grid on Qt's table view: cells addressed as (column, row) with one fixed title row
// (row 0, shown by the horizontal header) and one fixed column (column 0, shown by the vertical
// header); the current cell, grid options, row and column sizes, keyboard navigation, and one
// in-place editor that is shown over the current cell. Descendants change the drawing through
// DrawCell, the selection through SelectCell and the editor through CreateEditor.
#include <QColor>
#include <QFont>
#include <QFlags>
#include <QTableView>
#include <functional>

class TInplaceEdit;
class TStringGridModel;
class QPainter;

enum TGridOption {
    goFixedVertLine = 0x0001,
    goFixedHorzLine = 0x0002,
    goVertLine = 0x0004,
    goHorzLine = 0x0008,
    goColSizing = 0x0010,
    goColMoving = 0x0020,
    goEditing = 0x0040,
    goTabs = 0x0080,
    goRowSelect = 0x0100,
    goAlwaysShowEditor = 0x0200,
};
Q_DECLARE_FLAGS(TGridOptions, TGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridOptions)

enum TGridDrawStateFlag { gdSelected = 0x1, gdFocused = 0x2, gdFixed = 0x4 };
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridDrawState)

// What a cell is drawn with, prepared by the grid for the cell's state and changed by DrawCell.
struct TGridCanvas {
    QPainter* Painter = nullptr;
    QColor BrushColor;
    bool BrushClear = false;
    QFont Font;
    QColor FontColor;
};

class TStringGrid : public QTableView {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget* parent = nullptr);
    ~TStringGrid() override;

    int ColCount() const;
    void SetColCount(int count);
    int RowCount() const;
    void SetRowCount(int count);
    int FixedCols() const;
    int FixedRows() const;

    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);

    int Col() const { return m_col; }
    int Row() const { return m_row; }
    void SetCol(int col) { MoveCurrent(col, m_row); }
    void SetRow(int row) { MoveCurrent(m_col, row); }
    // Moves the current cell when SelectCell allows it; false when refused or out of range.
    bool MoveCurrent(int col, int row);

    TGridOptions Options() const { return m_options; }
    void SetOptions(TGridOptions options);

    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    int RowHeights(int row) const;
    void SetRowHeights(int row, int height);
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    void SetDefaultRowHeight(int height);

    QColor FixedColor() const { return m_fixedColor; }
    void SetFixedColor(const QColor& color);
    QColor Color() const;
    bool DefaultDrawing() const { return m_defaultDrawing; }
    void SetDefaultDrawing(bool on);

    bool EditorMode() const;
    void SetEditorMode(bool on);
    void ShowEditor();
    void HideEditor();
    // Reloads the visible editor from the current cell.
    void InvalidateEditor();
    TInplaceEdit* InplaceEditor() const { return m_editor; }

    // The cell rectangle in viewport coordinates (fixed cells: in their header's coordinates).
    QRect CellRect(int col, int row) const;
    // Hit test in viewport coordinates: false outside the non-fixed cells.
    bool MouseToCell(const QPoint& pos, int& col, int& row) const;
    void InvalidateCell(int col, int row);
    void InvalidateCol(int col);

    // The base grid's events.
    std::function<void(TStringGrid* sender, int col, int row, const QRect& rect, TGridDrawState state)> OnDrawCell;
    std::function<void(TStringGrid* sender, int col, int row, bool& canSelect)> OnSelectCell;
    std::function<void(TStringGrid* sender, int col, int row, const QString& value)> OnSetEditText;

    // Used by the in-place editor.
    virtual QString GetEditText(int col, int row);
    virtual void SetEditText(int col, int row, const QString& value);
    virtual QString GetEditMask(int col, int row);
    virtual bool CanEditModify() const;
    // Key handling of the grid in two steps, as the editor forwards them: navigation keys
    // (key set to 0 when consumed) and characters (set to a null character when consumed).
    virtual void KeyDown(int& key, Qt::KeyboardModifiers shift);
    virtual void KeyPress(QChar& key);

protected:
    virtual TInplaceEdit* CreateEditor();
    virtual bool SelectCell(int col, int row);
    virtual bool CanEditShow() const;
    virtual void DrawCell(TGridCanvas& canvas, int col, int row, const QRect& rect, TGridDrawState state);
    // The grid's column or row count changed (also when both did).
    virtual void SizeChanged(int oldColCount, int oldRowCount) {}
    // A column was dragged from one grid position to another; moves the cells.
    virtual void ColumnMoved(int fromIndex, int toIndex);
    virtual void TopLeftChanged() {}
    // Fills the rectangle with the brush (unless clear) and draws the text clipped to it.
    void DrawCellText(TGridCanvas& canvas, const QRect& rect, const QString& text, Qt::Alignment alignment,
                      int dx, int dy, bool transparent);

    TStringGridModel* GridModel() const { return m_model; }
    // Frees the editor while the descendant it may call back into still exists.
    void DestroyEditor();
    int LeftCol() const;
    int TopRow() const;

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    bool focusNextPrevChild(bool next) override;

private:
    friend class TGridCellDelegate;
    friend class TGridFixedHeader;
    void PaintCell(QPainter* painter, int col, int row, const QRect& rect);
    void PlaceEditor();
    void ApplyOptions();
    void SyncCurrentIndex();

    TStringGridModel* m_model;
    TInplaceEdit* m_editor = nullptr;
    TGridOptions m_options;
    int m_col = 1;
    int m_row = 1;
    int m_defaultRowHeight = 24;
    QColor m_fixedColor;
    bool m_defaultDrawing = true;
    bool m_editorShowing = false;
    int m_lastLeftCol = -1;
    int m_lastTopRow = -1;
};
