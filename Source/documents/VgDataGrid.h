#pragma once
// The data grid: a string grid whose columns carry a title, a value format, colours, fonts,
// masks and a pick list; with check-box cells, row keys that append, insert and delete rows,
// a least row count, a tiled background picture, clipboard commands on the current cell, a
// pop-up menu per column and cell access by column caption. Row 0 is the fixed title row and
// column 0 the fixed indicator column.
#include "documents/VgDataGridColumns.h"
#include "platform/grids/StringGrid.h"

#include <QImage>
#include <functional>
#include <memory>

class TVgDataGridInplaceEdit;

enum TVgDataGridOption { dgoAppendRow = 0x1, dgoInsertRow = 0x2, dgoDeleteRow = 0x4 };
Q_DECLARE_FLAGS(TVgDataGridOptions, TVgDataGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TVgDataGridOptions)

using TNotifyEvent = std::function<void(QObject* sender)>;
using TVgInitPickList =
    std::function<void(QObject* sender, const QString& caption, int col, int row, QStringList& pickList)>;
using TVgGetEditMask = std::function<void(QObject* sender, int col, int row, QString& value)>;

class TVgDataGrid : public TStringGrid {
    Q_OBJECT
public:
    explicit TVgDataGrid(QWidget* parent = nullptr);
    ~TVgDataGrid() override;

    TVgDataGridColumns& Columns() { return *m_columns; }
    const TVgDataGridColumns& Columns() const { return *m_columns; }
    void SetColumns(const TVgDataGridColumns& columns) { m_columns->Assign(columns); }
    TVgDataGridOptions DataGridOptions() const { return m_dataGridOptions; }
    void SetDataGridOptions(TVgDataGridOptions options) { m_dataGridOptions = options; }
    int RowCountMin() const { return m_rowCountMin; }
    void SetRowCountMin(int value);
    const QImage& BGImage() const { return m_bgImage; }
    void SetBGImage(const QImage& image);
    int SelectedIndex() const { return Col(); }
    void SetSelectedIndex(int col) { SetCol(col); }
    QString Version() const { return QStringLiteral("2.0"); }
    void SetVersion(const QString&) {}

    TNotifyEvent BeforeInsert;
    TNotifyEvent BeforeDelete;
    TNotifyEvent OnEditButtonClick;
    TNotifyEvent OnUserChanged;
    TVgGetEditMask OnGetEditMask;
    TVgInitPickList OnInitPickList;

    // Cell access by the title caption of a column; an unknown caption raises
    // "列 %s は見つかりません".
    int ColumnIndexByCaption(const QString& caption) const;
    QString GetCellText(const QString& caption, int row) const;
    void SetCellText(const QString& caption, int row, const QString& text);
    bool GetCellAsBoolean(const QString& caption, int row) const;
    void SetCellAsBoolean(const QString& caption, int row, bool value);
    int GetCellAsInteger(const QString& caption, int row) const;

    // The text a cell shows: a fixed title's caption, or the value through the display mask.
    QString CellDisplayText(int col, int row) const;

    void AppendRow();
    void InsertRow(int row);
    void DeleteRow(int row);
    bool AcceptsRowKey(int key, Qt::KeyboardModifiers shift) const;
    void FireEditButtonClick();

    // The main window's cut, copy and paste commands on the focused grid. They act on the
    // current cell (a non-fixed one), in a read-only column a paste not at all.
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    bool HasCurrentCell() const;
    bool CurrentColumnReadOnly() const;

    TVgDataGridInplaceEdit* CellEditor() const;

    // Notices from the column collection.
    void ColumnItemCreated();
    void ColumnItemDestroyed();
    void ColumnChanged(TVgColumn* column);

    QString GetEditMask(int col, int row) override;
    void KeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void KeyPress(QChar& key) override;

protected:
    TInplaceEdit* CreateEditor() override;
    bool SelectCell(int col, int row) override;
    void DrawCell(TGridCanvas& canvas, int col, int row, const QRect& rect, TGridDrawState state) override;
    void SizeChanged(int oldColCount, int oldRowCount) override;
    void ColumnMoved(int fromIndex, int toIndex) override;
    void TopLeftChanged() override;
    virtual void RowCountMinChanged() {}
    void PaintBGImage(QPainter* painter, const QRect& rect, bool inverted);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int RequireColumn(const QString& caption) const;
    void SyncColCount();
    void ToggleBooleanCell(int col, int row);
    bool IsBooleanColumn(int col) const;
    bool HasBGImage() const { return m_bgImage.width() >= 1 && m_bgImage.height() >= 1; }
    void EmptyRow(int row, int fromCol);
    void CopyRow(int from, int to);

    std::unique_ptr<TVgDataGridColumns> m_columns;
    TVgDataGridOptions m_dataGridOptions;
    int m_rowCountMin = 0;
    QImage m_bgImage;
    QImage m_bgImageInverted;
    // Stops the column-count and column-collection synchronisations from feeding each other.
    int m_syncLock = 2;
};
