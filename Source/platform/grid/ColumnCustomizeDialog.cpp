/*
 * Lists the grid's columns in their on-screen order, each with a check box that is checked when
 * the column is shown. OK and Cancel only close the dialog. The grid is changed only when Apply is
 * called, which hides unchecked columns and shows checked ones.
 */
#include "platform/grid/ColumnCustomizeDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QListWidget>
#include <QTableView>
#include <QVBoxLayout>

TColumnCustomizeDialog::TColumnCustomizeDialog(QTableView* grid, QWidget* parent)
    : QDialog(parent), m_grid(grid), m_list(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("表示列のカスタマイズ"));
    QHeaderView* header = grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        auto* item = new QListWidgetItem(grid->model()->headerData(logical, Qt::Horizontal).toString(), m_list);
        // The logical index is kept because setColumnHidden takes it, while the list follows the
        // visual order.
        item->setData(Qt::UserRole, logical);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(grid->isColumnHidden(logical) ? Qt::Unchecked : Qt::Checked);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}

// Every column listed gets its visibility set, so checking a hidden column shows it again.
void TColumnCustomizeDialog::Apply()
{
    for (int i = 0; i < m_list->count(); ++i) {
        const QListWidgetItem* item = m_list->item(i);
        m_grid->setColumnHidden(item->data(Qt::UserRole).toInt(), item->checkState() != Qt::Checked);
    }
}
