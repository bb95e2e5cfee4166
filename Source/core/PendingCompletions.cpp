#include "core/PendingCompletions.h"

void TPendingCompletions::Expect(QObject* source)
{
    auto it = m_due.find(source);
    if (it == m_due.end()) {
        TEntry entry;
        // A freed object reports through a null pointer: forget it, so that a new object at the
        // same address starts afresh.
        entry.Destroyed = QObject::connect(source, &QObject::destroyed, source,
                                           [this, source] { m_due.remove(source); });
        it = m_due.insert(source, entry);
    }
    ++it->Due;
}

void TPendingCompletions::Withdraw(QObject* source)
{
    Arrived(source);
}

bool TPendingCompletions::Arrived(QObject* source)
{
    auto it = m_due.find(source);
    if (it == m_due.end())
        return false;
    if (--it->Due > 0)
        return false;
    QObject::disconnect(it->Destroyed);
    m_due.erase(it);
    return true;
}

void TPendingCompletions::Clear()
{
    for (const TEntry& entry : std::as_const(m_due))
        QObject::disconnect(entry.Destroyed);
    m_due.clear();
}
