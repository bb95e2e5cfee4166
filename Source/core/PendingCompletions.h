#pragma once
#include <QHash>
#include <QObject>

// Which completion events of the target connection belong to the statement being waited for.
// A command or a dataset whose statement was cancelled may still report that statement after
// the next one started on the same object; events of one object arrive in the order their
// statements started, so only the event that settles the last start of an object is current.
class TPendingCompletions {
public:
    TPendingCompletions() = default;
    TPendingCompletions(const TPendingCompletions&) = delete;
    TPendingCompletions& operator=(const TPendingCompletions&) = delete;
    ~TPendingCompletions() { Clear(); }

    // A statement was started on the object; its completion event is due.
    void Expect(QObject* source);
    // A start that raised before it could report anything: no event is due for it.
    void Withdraw(QObject* source);
    // A completion event of the object arrived: true when it settles the object's latest start,
    // false for an older start's event or an object nothing is due from.
    bool Arrived(QObject* source);
    // The connection the events come from is gone: nothing more will arrive.
    void Clear();

private:
    struct TEntry {
        int Due = 0;
        QMetaObject::Connection Destroyed;
    };
    QHash<QObject*, TEntry> m_due;
};
