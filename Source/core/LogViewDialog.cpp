/*
 * Builds a dialog that lists log records in a three-column flat tree, one item per record in the
 * order given, with a Close button wired to reject. The items are built once at construction, so
 * records added to the log later do not appear. RecordList exposes the tree.
 */
#include "core/LogViewDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TLogViewDialog::TLogViewDialog(const QList<TLogRecord>& records, QWidget* parent)
    : QDialog(parent), m_list(new QTreeWidget(this))
{
    setWindowTitle(QStringLiteral("Velgrano Quillet"));
    resize(640, 400);
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({QStringLiteral("時刻"), QStringLiteral("タイトル"), QStringLiteral("内容")});
    // The items are flat, so the root decoration would only waste an indent.
    m_list->setRootIsDecorated(false);
    // With uniform row heights the view skips measuring each row, which matters for long logs.
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QList<QTreeWidgetItem*> items;
    items.reserve(records.size());
    for (const TLogRecord& record : records)
        items.append(new QTreeWidgetItem({record.Time, record.Title, record.Text}));
    m_list->addTopLevelItems(items);
    // Time and title fit their contents, and the last column takes the remaining width.
    m_list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // The list is scrolled to the last record so the newest is in view.
    if (!items.isEmpty())
        m_list->scrollToItem(items.last());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("閉じる"));
    // The Close button emits rejected, so the dialog closes with reject.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
}
