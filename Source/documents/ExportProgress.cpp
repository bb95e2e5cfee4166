/*
 * Paces an export's progress dialog. Each row reads a coarse monotonic clock, and the bar, the
 * label and pending events are handled only once 30 ms have passed. The destructor deletes the
 * dialog, and the guarded pointer goes null if the dialog is deleted elsewhere, so every method
 * checks it first; a vanished dialog counts as cancelled.
 */
#include "documents/ExportProgress.h"

#include "Common/VgFormat.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <time.h>

namespace {

constexpr int kUpdateMs = 30;

// A clock of a few milliseconds' grain that is read without the time counter: the row loop
// asks it before every row, and the precise clock cost more than writing some rows.
qint64 CoarseMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

TExportProgress::TExportProgress(QWidget* owner, const QString& caption, qint64 totalRows, int rowsPerStep,
                                 const QString& rowText)
    : m_rowsPerStep(rowsPerStep < 1 ? 1 : rowsPerStep), m_rowText(rowText)
{
    m_dialog = new QProgressDialog(owner);
    m_dialog->setWindowTitle(caption);
    m_dialog->setCancelButtonText(QStringLiteral("キャンセル"));
    m_dialog->setWindowModality(Qt::WindowModal);
    // With auto reset and auto close off, reaching the maximum neither resets nor hides the dialog
    // before Finish does.
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    m_dialog->setMinimumDuration(0);
    SetTotalRows(totalRows);
    m_dialog->show();
    m_lastUpdateMs = CoarseMilliseconds();
}

TExportProgress::~TExportProgress()
{
    delete m_dialog.data();
}

bool TExportProgress::BeforeRow(qint64 done)
{
    const qint64 now = CoarseMilliseconds();
    if (done == 0 || now - m_lastUpdateMs >= kUpdateMs) {
        Show(done);
        QCoreApplication::processEvents();
        // The clock is read again after processEvents, so time spent handling events does not
        // count toward the next 30 ms.
        m_lastUpdateMs = CoarseMilliseconds();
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
    // Example: 95 rows at 10 per step give a maximum of 9; a negative total gives 0, which shows
    // the busy bar.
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
    // With a maximum of 0 the bar stays busy. Otherwise the position is clamped, because the rows
    // done can pass a low or estimated total.
    if (m_dialog->maximum() > 0)
        m_dialog->setValue(int(qMin<qint64>(done / m_rowsPerStep, m_dialog->maximum())));
    m_dialog->setLabelText(VgFormat(m_rowText, {done}));
}
