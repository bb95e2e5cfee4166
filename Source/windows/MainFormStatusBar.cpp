// The main window's status bar: connection, transaction, execution state, the active query
// file's encoding and the caret position, rewritten at every idle moment and at every step of
// a run.
#include "windows/MainFormM.h"

#include "Common/TextFileEncoding.h"
#include "Common/VgFormat.h"
#include "core/MainDataM.h"
#include "documents/QueryContentFormM.h"
#include "platform/ado/AdoDataSet.h"

#include <QLabel>
#include <QStatusBar>

namespace {

constexpr int kPanelWidths[] = {300, 120, 120, 120, 120};

// A panel keeps its designed width however long its text: the text is clipped inside the
// panel, so a long connection path neither widens the window nor runs over the next panel.
class TStatusPanel : public QLabel {
public:
    TStatusPanel(int width, QWidget* parent) : QLabel(parent), m_width(width) {}
    QSize sizeHint() const override { return {m_width, QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

private:
    int m_width;
};

void SetPanelText(QLabel* panel, const QString& text)
{
    if (panel->text() != text)
        panel->setText(text);
}

} // namespace

void TMainForm::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(true);
    for (int i = 0; i < 6; ++i) {
        const bool last = i == int(std::size(kPanelWidths));
        auto* panel = new TStatusPanel(last ? 0 : kPanelWidths[i], bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        // Only the connection panel gives up width, when the window is narrower than all the
        // panels; the last panel takes the rest of the bar.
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
    return index >= 0 && index < m_statusPanels.size() ? m_statusPanels[index]->text() : QString();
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
        return VgFormat(QStringLiteral("データ取得中...%.0n"), {MainData->FetchedRows()});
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
        SetPanelText(m_statusPanels[0], connected ? QStringLiteral("接続中: %1 / %2(%3)")
                                                        .arg(MainData->DatabaseName(), MainData->DBMSName(),
                                                             MainData->DBMSVersion())
                                                  : QStringLiteral("接続なし"));
        SetPanelText(m_statusPanels[1], connected && MainData->InTransaction() ? QStringLiteral("トランザクション中...")
                                                                               : QStringLiteral("トランザクションなし"));
        SetPanelText(m_statusPanels[2], ExecutionStateText());
        QString encoding;
        QString caret;
        if (TQueryContentForm* query = GetActiveQueryForm()) {
            encoding = EncodingName(query->FileEncoding());
            if (TVgEditor* editor = query->ActiveEditor())
                caret = QStringLiteral("行:%1 / 桁:%2").arg(editor->CaretRow() + 1).arg(editor->CaretCol() + 1);
        }
        SetPanelText(m_statusPanels[3], encoding);
        SetPanelText(m_statusPanels[4], caret);
    } catch (...) {
    }
}
