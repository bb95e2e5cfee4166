#pragma once
#include <QString>

// A point that the changes of one statement can be undone to, for the statements the layer
// builds to change one row (AdoRunChange): a savepoint where a transaction of the user's is
// open (the statement joins it) or where a savepoint begins a transaction by itself (SQLite);
// else a transaction of the statement's own. Its owner holds the driver lock from the point's
// start to its end, so that no other statement of the connection runs inside it.
//
// A transaction of the statement's own always ends with a commit: what is to be undone is
// rolled back by a ROLLBACK statement first. psqlODBC, on the driver's own rollback, drops
// every result of the connection still being read (the rows not fetched yet are lost without a
// word); a ROLLBACK statement and a commit leave them be.

class TAdoDriverConnection;

// What became of a statement's changes.
enum class TAdoChangeFate {
    Kept,
    Undone,
    // The savepoint could not be rolled back to: the user's transaction was rolled back whole.
    UndoneWithTheTransaction,
    // Nothing could undo them.
    NotUndone,
};

class TAdoUndoPoint {
public:
    // Sets the point. Raises EAdoError, with nothing left open, when the engine refuses it.
    TAdoUndoPoint(TAdoDriverConnection& driver, bool inUserTransaction);
    // An open point is abandoned.
    ~TAdoUndoPoint();
    TAdoUndoPoint(const TAdoUndoPoint&) = delete;
    TAdoUndoPoint& operator=(const TAdoUndoPoint&) = delete;

    // Keeps what was changed since the point (its own transaction commits). Raises EAdoError
    // when that fails, after undoing what it can.
    void Keep();
    // Undoes what was changed since the point.
    TAdoChangeFate Undo();
    // After the statement failed, which changed nothing: ends the point. Raises nothing.
    void Abandon();

private:
    enum class TKind { Savepoint, OwnTransaction };
    void Exec(const char* sql);
    // Rolls back the transaction the point is in, whole; false when even that fails.
    bool RollBackTheTransaction();

    TAdoDriverConnection& m_driver;
    TKind m_kind;
    bool m_inUserTransaction;
    bool m_open = false;
};
