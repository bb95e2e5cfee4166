#pragma once
#include <QString>
#include <QStringView>

// Reads whether a statement typed by the user begins, commits or rolls back the transaction, in
// the forms SQLite and PostgreSQL take (BEGIN [DEFERRED|IMMEDIATE|EXCLUSIVE] [WORK|TRANSACTION]
// [modes], START TRANSACTION [modes], COMMIT / END, ROLLBACK / ABORT [WORK|TRANSACTION]
// [AND [NO] CHAIN]), in any letter case, with blanks and comments anywhere between the words.
// Such a statement must reach the engine through the connection's own transaction calls: sent
// as plain text, the driver would not know of the transaction it opens or ends.
//
// Everything else is no transaction statement: ROLLBACK TO SAVEPOINT, COMMIT/ROLLBACK PREPARED,
// a BEGIN ... END block of other languages (BEGIN followed by anything that is no transaction
// word), END IF and the like.

enum class TSqlTransactionKind { None, Begin, Commit, Rollback };

struct TSqlTransactionStatement {
    TSqlTransactionKind Kind = TSqlTransactionKind::None;
    // The statement itself, without the ";" that ends it and what follows.
    QString Text;
    // What follows BEGIN [WORK|TRANSACTION] or START TRANSACTION: the transaction's modes
    // ("ISOLATION LEVEL SERIALIZABLE, READ ONLY") as typed; empty when there are none.
    QString Options;
    // COMMIT/ROLLBACK ... AND CHAIN: a new transaction begins at once.
    bool Chain = false;
    // Further statements follow in the same text (a script split without ";").
    bool AmongOthers = false;

    bool IsTransactionStatement() const { return Kind != TSqlTransactionKind::None; }
};

TSqlTransactionStatement ReadTransactionStatement(QStringView sql);
