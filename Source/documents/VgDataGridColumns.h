#pragma once
// The column descriptions of the data grid: a title, a value format, colour, font, alignment,
// read-only flag, masks, maximum length and a pick list per grid column. Colour, font,
// alignment and read-only (and the title's caption, alignment and font) follow the grid's
// defaults until they are set.
#include <QColor>
#include <QFlags>
#include <QFont>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class TVgColumn;
class TVgDataGrid;
class TVgDataGridColumns;

enum TVgColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };
enum TVgColumnFormat { cfString, cfNumber, cfDate, cfBoolean };

enum TVgColumnValue {
    cvColor = 0x01,
    cvFont = 0x02,
    cvAlignment = 0x04,
    cvReadOnly = 0x08,
    cvTitleCaption = 0x10,
    cvTitleAlignment = 0x20,
    cvTitleFont = 0x40,
};
Q_DECLARE_FLAGS(TVgColumnValues, TVgColumnValue)
Q_DECLARE_OPERATORS_FOR_FLAGS(TVgColumnValues)

class TVgColumnTitle {
public:
    explicit TVgColumnTitle(TVgColumn* column) : m_column(column) {}
    virtual ~TVgColumnTitle() = default;

    TVgColumn* Column() const { return m_column; }
    QString Caption() const;
    virtual void SetCaption(const QString& caption);
    Qt::Alignment Alignment() const;
    void SetAlignment(Qt::Alignment alignment);
    QFont Font() const;
    void SetFont(const QFont& font);
    QFont DefaultFont() const;

    virtual void ResetToDefaults();
    virtual void Assign(const TVgColumnTitle& source);

private:
    TVgColumn* m_column;
    QString m_caption;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    QFont m_font;
};

class TVgColumn {
public:
    explicit TVgColumn(TVgDataGridColumns* collection);
    virtual ~TVgColumn();

    TVgDataGridColumns* Collection() const { return m_collection; }
    TVgDataGrid* Grid() const;
    int Index() const;

    QColor Color() const;
    void SetColor(const QColor& color);
    bool LimitToList() const { return m_limitToList; }
    void SetLimitToList(bool on);
    QString EditMask() const { return m_editMask; }
    void SetEditMask(const QString& mask);
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int length);
    TVgColumnFormat Format() const { return m_format; }
    void SetFormat(TVgColumnFormat format);
    QString DisplayMask() const { return m_displayMask; }
    virtual void SetDisplayMask(const QString& mask);
    TVgColumnTitle* Title() const { return m_title.get(); }
    void SetTitle(const TVgColumnTitle& title) { m_title->Assign(title); }
    QFont Font() const;
    void SetFont(const QFont& font);
    // Made on first use.
    QStringList& PickList();
    bool HasPickList() const { return m_pickList != nullptr; }
    // None frees the list; a list is copied.
    void SetPickList(const QStringList* list);
    QMenu* PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(QMenu* menu);
    unsigned DropDownRows() const { return m_dropDownRows; }
    void SetDropDownRows(unsigned rows);
    TVgColumnButtonStyle ButtonStyle() const { return m_buttonStyle; }
    void SetButtonStyle(TVgColumnButtonStyle style);
    Qt::Alignment Alignment() const;
    virtual void SetAlignment(Qt::Alignment alignment);
    bool ReadOnly() const;
    virtual void SetReadOnly(bool on);
    TVgColumnValues AssignedValues() const { return m_assignedValues; }
    int InternalCol() const { return m_internalCol; }

    QColor DefaultColor() const;
    QFont DefaultFont() const;
    virtual void ResetToDefaults();
    virtual void Assign(const TVgColumn& source);

    // The title records its own assigned values here.
    void MarkAssigned(TVgColumnValue value, bool on);
    void Changed();
    // Sets a value that follows the grid's default until set (the column's own or its title's),
    // marks it assigned, and tells the collection unless it already held that value.
    template <typename T>
    void SetAssignedValue(T& field, const T& value, TVgColumnValue assigned)
    {
        if ((m_assignedValues & assigned) && field == value)
            return;
        field = value;
        m_assignedValues |= assigned;
        Changed();
    }

protected:
    virtual std::unique_ptr<TVgColumnTitle> MakeTitle();

private:
    friend class TVgDataGridColumns;
    TVgDataGridColumns* m_collection;
    QColor m_color;
    bool m_limitToList = false;
    QString m_editMask;
    int m_maxLength = 0;
    TVgColumnFormat m_format = cfString;
    QString m_displayMask;
    std::unique_ptr<TVgColumnTitle> m_title;
    QFont m_font;
    std::unique_ptr<QStringList> m_pickList;
    QPointer<QMenu> m_popupMenu;
    unsigned m_dropDownRows = 7;
    TVgColumnButtonStyle m_buttonStyle = cbsAuto;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_readOnly = false;
    TVgColumnValues m_assignedValues;
    int m_internalCol = 0;
};

class TVgDataGridColumns {
public:
    explicit TVgDataGridColumns(TVgDataGrid* grid) : m_grid(grid) {}
    ~TVgDataGridColumns();

    TVgDataGrid* Grid() const { return m_grid; }
    int Count() const { return int(m_items.size()); }
    TVgColumn* Items(int index) const { return m_items.at(index); }
    TVgColumn* operator[](int index) const { return m_items.at(index); }
    TVgColumn* Add();
    void Delete(int index);
    void Clear();
    int IndexOf(const TVgColumn* column) const { return int(m_items.indexOf(const_cast<TVgColumn*>(column))); }
    void Move(int from, int to);
    // Copies the items of another collection.
    void Assign(const TVgDataGridColumns& source);

    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    void Changed(TVgColumn* column);

private:
    TVgDataGrid* m_grid;
    QList<TVgColumn*> m_items;
    int m_updateCount = 0;
};
