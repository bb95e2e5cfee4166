// What becomes of a connection's results around its transaction steps: none ends early without
// a word, and none shows what a rollback undid.
#include "platform/ado/AdoConnection.h"

#include "platform/ado/AdoDataSet.h"
#include "platform/ado/AdoDriver.h"
#include "platform/ado/AdoError.h"
#include "platform/ado/AdoPlainQuery.h"
#include "platform/ado/AdoSession.h"

namespace {

QString StepRefusal(TAdoTransactionStep step)
{
    QString what;
    switch (step) {
    case TAdoTransactionStep::Begin:
        what = QStringLiteral("トランザクションを開始しませんでした");
        break;
    case TAdoTransactionStep::Commit:
        what = QStringLiteral("トランザクションをコミットしませんでした");
        break;
    case TAdoTransactionStep::Rollback:
        what = QStringLiteral("トランザクションをロールバックしませんでした");
        break;
    }
    return QStringLiteral("読み込み途中の結果が最後まで読み込まれていないため、%1。"
                          "この操作では読み込み途中の結果が途中で打ち切られます。"
                          "結果を最後まで読み込むか閉じてから、もう一度実行してください。")
        .arg(what);
}

} // namespace

void TAdoConnection::ReadRestBefore(TAdoTransactionStep step)
{
    if (!m_session->Driver || !m_session->Driver->EndsResultsBeingRead(step))
        return;
    QList<QPointer<TAdoDataSet>> beingRead;
    for (const QPointer<TAdoDataSet>& dataSet : m_dataSets) {
        // A result read inside the transaction is read again after a rollback: its rest would
        // be read for nothing.
        if (dataSet && dataSet->Active() && !dataSet->FetchedAll()
            && !(step == TAdoTransactionStep::Rollback && dataSet->m_readInTransaction))
            beingRead << dataSet;
    }
    if (beingRead.isEmpty())
        return;
    if (m_readRestGate) {
        QList<TAdoDataSet*> results;
        for (const QPointer<TAdoDataSet>& dataSet : beingRead)
            results << dataSet.data();
        m_readRestGate(step, results);
    } else {
        for (const QPointer<TAdoDataSet>& dataSet : beingRead)
            if (dataSet)
                dataSet->ReadRest();
    }
    // The gate ran the event loop: a result closed meanwhile is no longer cut.
    for (const QPointer<TAdoDataSet>& dataSet : beingRead)
        if (dataSet && dataSet->Active() && !dataSet->FetchedAll())
            throw EAdoError(AdoLayerError(StepRefusal(step), QStringLiteral("25000")));
}

void TAdoConnection::MarkResultsReadInTransaction()
{
    // Rows fetched from now on may show the transaction's changes.
    for (const QPointer<TAdoDataSet>& dataSet : m_dataSets)
        if (dataSet && dataSet->Active() && !dataSet->FetchedAll())
            dataSet->m_readInTransaction = true;
}

void TAdoConnection::ForgetResultsReadInTransaction()
{
    for (const QPointer<TAdoDataSet>& dataSet : m_dataSets)
        if (dataSet)
            dataSet->m_readInTransaction = false;
}

void TAdoConnection::ReadAgainResultsOfTheTransaction()
{
    QStringList problems;
    const QList<QPointer<TAdoDataSet>> dataSets = m_dataSets;
    for (const QPointer<TAdoDataSet>& dataSet : dataSets) {
        if (!dataSet || !dataSet->m_readInTransaction)
            continue;
        dataSet->m_readInTransaction = false;
        if (!dataSet->Active())
            continue;
        // Running a statement that changes rows again would change them again: its rows are
        // what the rollback undid.
        if (!dataSet->ReadsCatalog() && !AdoIsPlainQuery(dataSet->CommandText())) {
            dataSet->Close();
            problems << QStringLiteral("データを変更した文の結果は、取り消された値を示すため閉じました。");
            continue;
        }
        try {
            dataSet->ReadAgain();
        } catch (const EAdoError& error) {
            problems << QStringLiteral("結果を読み直せなかったため閉じました: %1").arg(error.Info().Description);
        }
    }
    if (problems.isEmpty())
        return;
    problems.removeDuplicates();
    problems.prepend(QStringLiteral("トランザクションはロールバックされました。"));
    throw EAdoError(AdoLayerError(problems.join(QLatin1Char('\n'))));
}
