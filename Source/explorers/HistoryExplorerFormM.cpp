/*
 * Runs the history tool window: a list of executed statements above a read-only pane showing the
 * current one. A new entry appears at once with a ticket from the history writer, which stores it
 * in the background; on the writer's signal, ApplyWriteOutcomes gives each stored entry its ID or
 * removes an entry whose write failed. Loading, closing, deleting and reading the selected ID
 * first call SettleWrites, so every entry they touch has its row in the table. Loading copies the
 * dataset's rows into the model and then closes the dataset.
 */
#include "explorers/HistoryExplorerFormM.h"

#include "core/AppOption.h"
#include "core/HistoryWriter.h"
#include "core/MainDataM.h"
#include "core/MainFormIntf.h"
#include "explorers/HistoryCellDelegate.h"
#include "platform/ado/AdoCommand.h"
#include "platform/ado/AdoField.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

// Set by the constructor and cleared by the destructor only while it still points to that
// instance.
THistoryExplorerForm* HistoryExplorerForm = nullptr;

THistoryExplorerForm::THistoryExplorerForm(QWidget* parent)
    : TExplorerForm(QStringLiteral("HistoryExplorerForm"), QStringLiteral("履歴"), parent)
{
    HistoryExplorerForm = this;
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Vertical, body);
    layout->addWidget(m_splitter);

    m_model = new THistoryListModel(this);
    m_historyTree = new QTreeView(m_splitter);
    m_historyTree->setObjectName(QStringLiteral("HistoryTree"));
    m_historyTree->setRootIsDecorated(false);
    m_historyTree->setUniformRowHeights(true);
    m_historyTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_historyTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_historyTree->setTextElideMode(Qt::ElideRight);
    m_historyTree->setModel(m_model);
    m_historyTree->setItemDelegate(new THistoryCellDelegate(m_historyTree));
    // Newest first whatever header is clicked: the order is the list's own.
    m_historyTree->header()->setSortIndicator(1, Qt::DescendingOrder);
    m_historyTree->header()->setSortIndicatorShown(true);
    m_historyTree->header()->setSectionsClickable(true);
    m_historyTree->header()->setStretchLastSection(false);
    m_historyTree->header()->resizeSection(0, 150);
    m_historyTree->header()->resizeSection(1, 150);
    // Any header click is undone. The blocker stops setSortIndicator from emitting
    // sortIndicatorChanged into this handler again.
    connect(m_historyTree->header(), &QHeaderView::sortIndicatorChanged, this, [this] {
        const QSignalBlocker blocker(m_historyTree->header());
        m_historyTree->header()->setSortIndicator(1, Qt::DescendingOrder);
    });
    // setModel creates a new selection model, so this connection must come after it.
    connect(m_historyTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { HistoryTreeFocusChanged(current); });
    connect(m_historyTree, &QTreeView::doubleClicked, this, &THistoryExplorerForm::HistoryTreeDblClick);

    m_popupMenu = new QMenu(this);
    m_popupMenu->setObjectName(QStringLiteral("HistoryPopupMenu"));
    QAction* deleteItem = m_popupMenu->addAction(QStringLiteral("削除"));
    deleteItem->setObjectName(QStringLiteral("DeleteMenuItem"));
    connect(deleteItem, &QAction::triggered, this, &THistoryExplorerForm::DeleteSelected);
    m_historyTree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request gives a position in viewport coordinates, so it is mapped from the viewport to
    // the screen.
    connect(m_historyTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        m_popupMenu->popup(m_historyTree->viewport()->mapToGlobal(position));
    });

    // Delivered on this thread as the writer's transactions commit.
    if (MainData)
        connect(MainData->HistoryWriter(), &THistoryWriter::OutcomesReady, this,
                &THistoryExplorerForm::ApplyWriteOutcomes);

    m_historyMemo = new QPlainTextEdit(m_splitter);
    m_historyMemo->setObjectName(QStringLiteral("HistoryMemo"));
    m_historyMemo->setReadOnly(true);
    m_historyMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_historyMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_historyMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_splitter->addWidget(m_historyTree);
    m_splitter->addWidget(m_historyMemo);
    // On resize the list takes the extra height while the memo keeps its own; they start at 400
    // and 200.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setSizes({400, 200});
    setWidget(body);
    // Called last, after m_model exists, since ApplyOptions writes to it.
    ApplyOptions();
}

THistoryExplorerForm::~THistoryExplorerForm()
{
    if (HistoryExplorerForm == this)
        HistoryExplorerForm = nullptr;
}

void THistoryExplorerForm::ApplyOptions()
{
    ApplyWindowFont();
    m_model->ShowHints = ApplicationOption.HstryExpShowSQLHint;
}

void THistoryExplorerForm::LoadHistory()
{
    // Settling first puts every pending entry into the table, so the query below reads it too.
    SettleWrites();
    m_model->Clear();
    TAdoDataSet& query = *MainData->HistoryQuery();
    if (!query.Active())
        query.Open();
    std::vector<THistoryData> entries;
    // A negative record count (unknown) reserves nothing.
    entries.reserve(size_t(std::max<qint64>(query.RecordCount(), 0)));
    TAdoField* id = query.FieldByName(QStringLiteral("HistoryID"));
    TAdoField* sql = query.FieldByName(QStringLiteral("SQL"));
    TAdoField* time = query.FieldByName(QStringLiteral("ExecuteTime"));
    for (query.First(); !query.Eof(); query.Next())
        entries.push_back({int(id->AsLargeInt()), sql->AsBytes(), time->AsDateTime()});
    // The list holds the entries now; the dataset's rows would be a second copy of every text.
    query.Close();
    m_model->Reset(std::move(entries));
}

void THistoryExplorerForm::CloseHistory()
{
    SettleWrites();
    TAdoDataSet& query = *MainData->HistoryQuery();
    if (query.Active())
        query.Close();
    m_model->Clear();
    m_historyMemo->clear();
}

void THistoryExplorerForm::AddHistory(const QString& sql, const QDateTime& executeTime)
{
    const quint64 ticket = MainData->HistoryWriter()->Add(sql, executeTime);
    // Until its outcome arrives, the entry has HistoryID -1 and carries the writer's ticket; its
    // text is kept as UTF-8, like the loaded entries.
    m_model->Add({-1, sql.toUtf8(), executeTime, ticket});
}

void THistoryExplorerForm::ApplyWriteOutcomes()
{
    if (!MainData)
        return;
    const std::vector<THistoryWriteOutcome> outcomes = MainData->HistoryWriter()->TakeOutcomes();
    for (const THistoryWriteOutcome& outcome : outcomes) {
        // None when the list was closed or loaded anew meanwhile.
        const int row = m_model->RowOfTicket(outcome.Ticket);
        if (row < 0)
            continue;
        // A non-negative ID means the row was stored; otherwise the write failed and the entry
        // leaves the list. Failures are reported once, after all outcomes are applied.
        if (outcome.HistoryID >= 0)
            m_model->SetStored(row, outcome.HistoryID);
        else
            m_model->RemoveRow(row);
    }
    THistoryWriter::ReportFailures(outcomes);
}

void THistoryExplorerForm::SettleWrites()
{
    if (!MainData)
        return;
    // Asks the writer to flush and then applies whatever outcomes it has, the same path as the
    // signal.
    MainData->HistoryWriter()->Flush();
    ApplyWriteOutcomes();
}

void THistoryExplorerForm::DeleteHistory(int historyID)
{
    // A parameterized delete of one row on the project connection.
    TAdoCommand remove;
    remove.SetConnection(MainData->PrjConn());
    remove.SetCommandText(QStringLiteral("DELETE FROM HTEXP_HSTRY WHERE HistoryID = ?"));
    remove.SetParameters({historyID});
    remove.Execute();
}

void THistoryExplorerForm::DeleteSelected()
{
    // Every selected entry has its row in the table before any is deleted.
    SettleWrites();
    QList<int> rows;
    for (const QModelIndex& index : m_historyTree->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    // In list order, each row by its ID; the list entries go from the bottom up so the rows
    // still to remove keep their numbers.
    QList<int> removed;
    for (int row : rows) {
        DeleteHistory(m_model->Entry(row).HistoryID);
        // Prepending turns the ascending rows into descending order. For selected rows 2, 5 and 7,
        // the table rows are deleted for 2, 5 and 7, then list rows 7, 5 and 2 are removed, so no
        // index shifts before its turn.
        removed.prepend(row);
    }
    for (int row : removed)
        m_model->RemoveRow(row);
}

int THistoryExplorerForm::SelectedHistoryID()
{
    QModelIndex current = m_historyTree->currentIndex();
    // An entry that still carries a write ticket may have no ID yet. Settling can remove rows
    // whose writes failed, so the current index is read again afterwards.
    if (current.isValid() && m_model->Entry(current.row()).WriteTicket != 0) {
        SettleWrites();
        current = m_historyTree->currentIndex();
    }
    // Returns -1 when there is no current row.
    return current.isValid() ? m_model->Entry(current.row()).HistoryID : -1;
}

QString THistoryExplorerForm::SelectedSQL() const
{
    const QModelIndex current = m_historyTree->currentIndex();
    // Unlike SelectedHistoryID, this does not settle writes, since the text is known from the
    // moment the entry is added.
    return current.isValid() ? m_model->Entry(current.row()).SQL() : QString();
}

void THistoryExplorerForm::HistoryTreeFocusChanged(const QModelIndex& current)
{
    // The memo keeps the last text when the focus leaves the entries.
    if (current.isValid())
        m_historyMemo->setPlainText(m_model->Entry(current.row()).SQL());
}

void THistoryExplorerForm::HistoryTreeDblClick(const QModelIndex& index)
{
    // Opens only with a current row and a main-window interface.
    if (index.isValid() && m_historyTree->currentIndex().isValid() && MainFormIntf)
        MainFormIntf->OpenQueryFromHistory();
}
