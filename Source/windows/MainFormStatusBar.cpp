// The main window's status bar: connection, transaction, execution state, the active query
// file's encoding and the caret position, rewritten at every idle moment and at every step of
// a run.
#include "windows/MainFormM.h"

#include "Common/TextFileEncoding.h"
#include "Common/VgFormat.h"
#include "core/MainDataM.h"
#include "documents/QueryContentFormM.h"
#include "platform/ado/AdoDataSet.h"
#include "windows/StatusPanel.h"

#include <QStatusBar>

#include <algorithm>

namespace {

constexpr int kPanelWidths[] = {300, 120, 120, 120, 120};
const QString kNotConnected = QStringLiteral("接続なし");
// The narrowest the connection panel gets, in the window's font: the state and a glimpse of
// the text's start and end around "…".
const QString kConnectionGlimpse = QStringLiteral("接続中: /a…(1.0)");

QString TransactionText(bool inTransaction)
{
    return inTransaction ? QStringLiteral("トランザクション中...") : QStringLiteral("トランザクションなし");
}

QString FetchingText(int rows)
{
    return VgFormat(QStringLiteral("データ取得中...%.0n"), {rows});
}

QString CaretText(int row, int column)
{
    return QStringLiteral("行:%1 / 桁:%2").arg(row).arg(column);
}

// The longest texts each panel shows (a fetch count or a caret position of that many digits
// at most in everyday use). The connection panel has none: it is as wide as designed and
// shortens a long path.
QStringList LongestPanelTexts(int index)
{
    switch (index) {
    case 1:
        return {TransactionText(true), TransactionText(false)};
    case 2:
        return {QStringLiteral("実行不可(接続なし)"), QStringLiteral("コマンド実行中..."), FetchingText(9999999),
                QStringLiteral("クエリー実行中...")};
    case 3: {
        QStringList names;
        for (int code = teAutoDetect; code <= teASCII; ++code)
            names << EncodingName(TTextEncoding(code));
        return names;
    }
    case 4:
        return {CaretText(99999, 9999)};
    default:
        return {};
    }
}

} // namespace

void TMainForm::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(true);
    for (int i = 0; i < 6; ++i) {
        const bool last = i == int(std::size(kPanelWidths));
        auto* panel = new TStatusPanel(last ? 0 : kPanelWidths[i], LongestPanelTexts(i),
                                       i == 0 ? kConnectionGlimpse : QString(), bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        // Only the connection panel gives up width, when the window is narrower than all the
        // panels, down to its glimpse; the last panel takes the rest of the bar.
        const QSizePolicy::Policy policy = last ? QSizePolicy::Expanding
                                           : i == 0 ? QSizePolicy::Maximum
                                                    : QSizePolicy::Fixed;
        panel->setSizePolicy(policy, QSizePolicy::Preferred);
        bar->addPermanentWidget(panel, last ? 1 : 0);
        m_statusPanels << panel;
    }
}

QString TMainForm::StatusPanelText(int index) const
{
    return index >= 0 && index < m_statusPanels.size() ? m_statusPanels[index]->WholeText() : QString();
}

QString TMainForm::ExecutionStateText() const
{
    if (!MainData->IsConnected())
        return QStringLiteral("実行不可(接続なし)");
    const TBetterADODataSet* dataSet = MainData->ResultDataSet();
    if (!dataSet)
        return QStringLiteral("実行可能");
    if (dataSet->IsExecuting())
        return QStringLiteral("コマンド実行中...");
    if (dataSet->IsFetching())
        return FetchingText(MainData->FetchedRows());
    if (MainData->Idle())
        return QStringLiteral("実行可能");
    return QStringLiteral("クエリー実行中...");
}

// Never raises: a step that fails (the run's dataset going away under it) leaves the later
// panels as they were.
void TMainForm::UpdateStatusBar()
{
    if (m_statusPanels.size() < 5 || !MainData)
        return;
    try {
        const bool connected = MainData->IsConnected();
        // DatabaseName comes from the data module with any password already masked.
        m_statusPanels[0]->SetWholeText(connected ? QStringLiteral("接続中: %1 / %2(%3)")
                                                        .arg(MainData->DatabaseName(), MainData->DBMSName(),
                                                             MainData->DBMSVersion())
                                                  : kNotConnected);
        m_statusPanels[1]->SetWholeText(TransactionText(connected && MainData->InTransaction()));
        m_statusPanels[2]->SetWholeText(ExecutionStateText());
        QString encoding;
        QString caret;
        if (TQueryContentForm* query = GetActiveQueryForm()) {
            encoding = EncodingName(query->FileEncoding());
            if (TVgEditor* editor = query->ActiveEditor())
                caret = CaretText(editor->CaretRow() + 1, editor->CaretCol() + 1);
        }
        m_statusPanels[3]->SetWholeText(encoding);
        m_statusPanels[4]->SetWholeText(caret);
    } catch (...) {
    }
}
