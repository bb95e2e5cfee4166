// Fetch steps a dataset takes on its own thread (the UI thread) for a cursor that reads as it
// moves. A statement of another document on the same connection holds the driver for as long as
// it runs; the UI thread must not wait for it on the driver's lock, or the whole window freezes
// (and that document's Cancel cannot be pressed).
#include "platform/ado/AdoDataSet.h"

#include "platform/ado/AdoDataSetRun.h"
#include "platform/ado/AdoError.h"
#include "platform/ado/AdoHandOff.h"
#include "platform/ado/AdoSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>

namespace {

// A fetch step of another dataset holds the driver for a moment only: waiting this long for it
// costs less than handing the step over.
constexpr int kBusyGraceMs = 20;

// What a step fetched ahead may hold: the rows' text plus each cell's kind and slot.
constexpr int64_t kFetchAheadStepBytes = int64_t(4) << 20;
constexpr int64_t kCellBytes = 9;

} // namespace

bool TAdoDataSet::FetchStepHere(int rows, TBusyDriver whenBusy)
{
    const std::shared_ptr<TAdoOpenRun> run = m_run;
    if (!run->WorkerFetchPending) {
        QElapsedTimer grace;
        grace.start();
        for (;;) {
            if (run->TryFetchStep(rows))
                return true;
            if (grace.elapsed() >= kBusyGraceMs)
                break;
            QThread::msleep(1);
        }
        PostWorkerFetch(rows);
    }
    if (whenBusy == TBusyDriver::Defer)
        return false;
    WaitForWorkerFetch(run);
    if (const auto error = run->TakeWorkerFetchError())
        throw EAdoError(*error);
    return true;
}

// The window's events go on while the step runs on the worker, and any of them may close this
// dataset or free it outright, together with whatever called the move. Two things keep that
// sound, each for a part of the callers. While a move waits, WaitingForDriver tells the
// dataset's owner, which refuses or puts off what would free it (closing the document, running
// it again, disconnecting) until DriverWaitEnded: the callers above the dataset then never see
// it go. Anything else that closes or frees it ends the move in an error that leaves through
// every caller without one more look at the dataset; a move that went on would read rows of a
// run that is no longer there, or end early as if the rows had.
void TAdoDataSet::WaitForWorkerFetch(const std::shared_ptr<TAdoOpenRun>& run)
{
    const QPointer<TAdoDataSet> self = this;
    ++m_driverWaits;
    const auto ended = qScopeGuard([&] {
        if (self)
            EndDriverWait();
    });
    while (run->WorkerFetchPending && self && m_run == run) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (run->WorkerFetchPending && self && m_run == run)
            QThread::msleep(2);
    }
    // The step goes on without the dataset: the job holds the run.
    if (!self || m_run != run)
        throw EAdoError(AdoLayerError(QStringLiteral("行を待つ間にデータセットが閉じられました。"), QStringLiteral("HY008")));
}

void TAdoDataSet::EndDriverWait()
{
    if (--m_driverWaits > 0)
        return;
    QMetaObject::invokeMethod(this, [this] { emit DriverWaitEnded(); }, Qt::QueuedConnection);
}

void TAdoDataSet::PostWorkerFetch(int rows, bool tellDataSet)
{
    const std::shared_ptr<TAdoOpenRun> run = m_run;
    QPointer<TAdoDataSet> self = this;
    const quint64 generation = m_generation;
    run->WorkerFetchPending = true;
    // The run is held by the job: a dataset closed meanwhile lets it go once the step is done.
    // The connection waits for its worker's jobs before its session goes.
    run->Session->Worker().Post([run, self, generation, rows, tellDataSet] {
        try {
            run->FetchStep(rows);
        } catch (const EAdoError& error) {
            run->SetWorkerFetchError(error.Info());
        }
        run->WorkerFetchPending = false;
        run->NotifyRows(); // a reader may wait for the step's end rather than for its rows
        if (!tellDataSet)
            return;
        // The window's thread waits no longer and may free the dataset at any moment: the call
        // goes through the application object, which outlives every job, and the dataset is
        // looked for on its own thread only.
        QObject* receiver = QCoreApplication::instance();
        AdoPassHandOff(TAdoHandOff::FetchStepEndPosting, receiver);
        QMetaObject::invokeMethod(
            receiver, [self, generation] { if (self) self->OnWorkerFetchDone(generation); },
            Qt::QueuedConnection);
    });
}

void TAdoDataSet::PostFetchAhead()
{
    if (!m_fetchAhead || !ForwardOnly() || !m_run || !m_run->HasRows() || m_run->EndReached
        || m_run->WorkerFetchPending || m_run->Control.Fetching)
        return;
    // Posted once the reader has started on the last step's rows: with the step on its way,
    // at most two steps are held.
    const int step = FetchAheadStepRows();
    if (m_run->Rows().RowCount() - m_current > step)
        return;
    PostWorkerFetch(step, false);
}

int TAdoDataSet::FetchAheadStepRows() const
{
    const TAdoRowStore& rows = m_run->Rows();
    const int64_t seen = rows.RowCount();
    if (seen == 0)
        return m_backgroundFetchSize;
    const int64_t rowBytes = rows.PublishedBytes() / seen + rows.ColumnCount() * kCellBytes;
    return int(qBound<int64_t>(1, kFetchAheadStepBytes / qMax<int64_t>(rowBytes, 1), int64_t(m_backgroundFetchSize)));
}

void TAdoDataSet::OnWorkerFetchDone(quint64 generation)
{
    if (generation != m_generation || !m_run)
        return;
    // Nobody waited for the step: its rows reach the views now, and its error the user.
    emit Resynced();
    if (const auto error = m_run->TakeWorkerFetchError())
        throw EAdoError(*error);
}
