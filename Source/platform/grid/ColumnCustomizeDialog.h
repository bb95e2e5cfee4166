#pragma once
#include <QDialog>

class QListWidget;
class QTableView;

// The column customisation dialog of the result grid: every column by its title with a check
// box for shown or hidden; OK applies the choice to the grid.
class TColumnCustomizeDialog : public QDialog {
    Q_OBJECT
public:
    explicit TColumnCustomizeDialog(QTableView* grid, QWidget* parent = nullptr);
    // Applies the checked states to the grid.
    void Apply();
    QListWidget* List() const { return m_list; }

private:
    QTableView* m_grid;
    QListWidget* m_list;
};
