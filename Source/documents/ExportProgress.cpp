#include "documents/ExportProgress.h"

#include "Common/VgFormat.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace {

constexpr int kUpdateMs = 30;

} // namespace

TExportProgress::TExportProgress(QWidget* owner, const QString& caption, qint64 totalRows, int rowsPerStep,
                                 const QString& rowText)
    : m_rowsPerStep(rowsPerStep < 1 ? 1 : rowsPerStep), m_rowText(rowText)
{
    m_dialog = new QProgressDialog(owner);
    m_dialog->setWindowTitle(caption);
    m_dialog->setCancelButtonText(QStringLiteral("キャンセル"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    m_dialog->setMinimumDuration(0);
    SetTotalRows(totalRows);
    m_dialog->show();
    m_sinceUpdate.start();
}

TExportProgress::~TExportProgress()
{
    delete m_dialog.data();
}

bool TExportProgress::BeforeRow(qint64 done)
{
    if (done == 0 || m_sinceUpdate.elapsed() >= kUpdateMs) {
        Show(done);
        QCoreApplication::processEvents();
        m_sinceUpdate.restart();
    }
    return Cancelled();
}

void TExportProgress::Finish(qint64 done)
{
    if (m_dialog) {
        Show(done);
        m_dialog->hide();
    }
}

void TExportProgress::SetTotalRows(qint64 totalRows)
{
    if (!m_dialog)
        return;
    const qint64 maximum = totalRows < 0 ? 0 : totalRows / m_rowsPerStep;
    m_dialog->setRange(0, int(qMin<qint64>(maximum, INT_MAX)));
    m_dialog->setValue(0);
}

bool TExportProgress::Cancelled() const
{
    return !m_dialog || m_dialog->wasCanceled();
}

void TExportProgress::Show(qint64 done)
{
    if (!m_dialog)
        return;
    if (m_dialog->maximum() > 0)
        m_dialog->setValue(int(qMin<qint64>(done / m_rowsPerStep, m_dialog->maximum())));
    m_dialog->setLabelText(VgFormat(m_rowText, {done}));
}
