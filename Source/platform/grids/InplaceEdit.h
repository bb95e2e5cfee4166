#pragma once
// The string grid's cell editor: a line edit shown over the current cell. It is loaded from the
// cell by UpdateContents, writes every change straight into the cell, and hands the grid's
// navigation keys to the grid.
#include <QLineEdit>

class TStringGrid;

class TInplaceEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TInplaceEdit(TStringGrid* grid);

    TStringGrid* Grid() const { return m_grid; }
    // Loads the editor with the current cell's text and mask.
    virtual void UpdateContents();
    // The editor was placed over its cell at new bounds.
    virtual void BoundsChanged() {}
    bool Modified() const { return isModified(); }
    void SetModified(bool on) { setModified(on); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Navigation keys first (the key is set to 0 when consumed).
    virtual void KeyDown(int& key, Qt::KeyboardModifiers shift);
    // Characters after the grid has seen them (a null character when consumed).
    virtual void KeyPress(QChar& key);
    void SendToGrid(int& key, Qt::KeyboardModifiers shift);
    bool m_loading = false;

private:
    void TextEdited(const QString& text);
    TStringGrid* m_grid;
};
