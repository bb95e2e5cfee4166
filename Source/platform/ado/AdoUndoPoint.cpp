#include "platform/ado/AdoUndoPoint.h"

#include "platform/ado/AdoDriver.h"
#include "platform/ado/AdoError.h"

namespace {

// The standard forms, which SQLite and PostgreSQL take alike.
constexpr const char* kSetSavepoint = "SAVEPOINT quillet_row_change";
constexpr const char* kRollBackToSavepoint = "ROLLBACK TO SAVEPOINT quillet_row_change";
constexpr const char* kReleaseSavepoint = "RELEASE SAVEPOINT quillet_row_change";

} // namespace

TAdoUndoPoint::TAdoUndoPoint(TAdoDriverConnection& driver, bool inUserTransaction)
    : m_driver(driver),
      m_kind(inUserTransaction || driver.SavepointBeginsTransaction() ? TKind::Savepoint : TKind::OwnTransaction),
      m_inUserTransaction(inUserTransaction)
{
    if (m_kind == TKind::OwnTransaction)
        m_driver.BeginTransaction();
    else
        Exec(kSetSavepoint);
    m_open = true;
}

TAdoUndoPoint::~TAdoUndoPoint()
{
    if (m_open)
        Abandon();
}

void TAdoUndoPoint::Exec(const char* sql)
{
    auto statement = m_driver.CreateStatement();
    statement->Execute(QString::fromLatin1(sql), {});
    statement->Close();
}

void TAdoUndoPoint::Keep()
{
    m_open = false;
    if (m_kind == TKind::OwnTransaction) {
        // A failing commit rolls back; the driver is back in autocommit either way.
        m_driver.Commit();
        return;
    }
    try {
        Exec(kReleaseSavepoint);
    } catch (const EAdoError&) {
        // A savepoint that cannot be released leaves the transaction it was in unusable.
        RollBackTheTransaction();
        throw;
    }
}

TAdoChangeFate TAdoUndoPoint::Undo()
{
    m_open = false;
    if (m_kind == TKind::OwnTransaction) {
        const bool rolledBack = RollBackTheTransaction();
        try {
            // After the ROLLBACK statement there is nothing left to commit: this ends the
            // driver's manual-commit state. Else the driver's own rollback is all there is.
            if (rolledBack)
                m_driver.Commit();
            else
                m_driver.Rollback();
        } catch (const EAdoError&) {
            return rolledBack ? TAdoChangeFate::Undone : TAdoChangeFate::NotUndone;
        }
        return TAdoChangeFate::Undone;
    }
    try {
        Exec(kRollBackToSavepoint);
        Exec(kReleaseSavepoint);
        return TAdoChangeFate::Undone;
    } catch (const EAdoError&) {
    }
    // Outside a transaction of the user's, the savepoint's transaction was the statement's own.
    if (!RollBackTheTransaction())
        return TAdoChangeFate::NotUndone;
    return m_inUserTransaction ? TAdoChangeFate::UndoneWithTheTransaction : TAdoChangeFate::Undone;
}

void TAdoUndoPoint::Abandon()
{
    if (m_kind == TKind::OwnTransaction) {
        // The failed statement changed nothing (a statement fails whole), and the transaction
        // holds nothing else: a commit ends it, whatever the failure left of it.
        m_open = false;
        try {
            m_driver.Commit();
        } catch (...) {
        }
        return;
    }
    // Rolling back to the savepoint also mends a transaction the failure aborted (PostgreSQL).
    // When the failing statement was the first of the user's transaction, psqlODBC has rolled
    // back that transaction, savepoint and all: the rollback then ends the empty one the
    // attempt began.
    try {
        Undo();
    } catch (...) {
    }
}

bool TAdoUndoPoint::RollBackTheTransaction()
{
    // A ROLLBACK statement, not the driver's rollback: a user's transaction stays in the
    // driver's manual-commit state, which goes on with the next statement.
    try {
        Exec("ROLLBACK");
        return true;
    } catch (const EAdoError&) {
        return false;
    }
}
