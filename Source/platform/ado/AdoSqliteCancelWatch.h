#pragma once
#include "platform/ado/AdoCancelFlag.h"

#include <sqlite3.h>

// While it lives, the SQLite connection's progress handler watches a cancel flag: a step running
// on the connection stops (SQLITE_INTERRUPT) soon after the flag is raised from any thread, and
// a step that begins after it does not get far. The thread that raises the flag calls nothing of
// SQLite. Driver calls of a connection never overlap, so one handler at a time is enough. A null
// connection watches nothing.
class TAdoSqliteCancelWatch {
public:
    TAdoSqliteCancelWatch(sqlite3* db, const TAdoCancelFlag& flag) : m_db(db)
    {
        if (m_db)
            sqlite3_progress_handler(
                m_db, kStepsBetweenLooks,
                [](void* watched) { return static_cast<const TAdoCancelFlag*>(watched)->Raised() ? 1 : 0; },
                const_cast<TAdoCancelFlag*>(&flag));
    }
    ~TAdoSqliteCancelWatch()
    {
        if (m_db)
            sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    }
    TAdoSqliteCancelWatch(const TAdoSqliteCancelWatch&) = delete;
    TAdoSqliteCancelWatch& operator=(const TAdoSqliteCancelWatch&) = delete;

private:
    // Virtual machine steps between two looks at the flag: a few microseconds of work.
    static constexpr int kStepsBetweenLooks = 1000;
    sqlite3* m_db;
};
