#include "platform/ado/AdoSqliteOpenCapture.h"

#include <mutex>
#include <sqlite3.h>

namespace {

// Where the innermost capture of the thread keeps the handle.
thread_local sqlite3** t_slot = nullptr;

// Runs inside every sqlite3_open of the process, on the opening thread; it only notes the handle.
int NoteOpened(sqlite3* db, const char**, const sqlite3_api_routines*)
{
    if (t_slot)
        *t_slot = db;
    return SQLITE_OK;
}

void RegisterOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&NoteOpened)); });
}

} // namespace

TAdoSqliteOpenCapture::TAdoSqliteOpenCapture() : m_outerSlot(t_slot)
{
    RegisterOnce();
    t_slot = &m_opened;
}

TAdoSqliteOpenCapture::~TAdoSqliteOpenCapture()
{
    t_slot = m_outerSlot;
}
