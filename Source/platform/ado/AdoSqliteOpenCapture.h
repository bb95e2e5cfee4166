#pragma once

struct sqlite3;

// The SQLite database a driver opens on this thread while the capture lives. The SQLite ODBC
// driver loads the same SQLite library as this program, so an automatic extension sees the
// database it opens while it connects: through it the layer watches a statement's cancel inside
// the driver's fetches (see AdoSqliteCancelWatch.h), where the driver's own SQLCancel would free
// the rows the fetch reads. Null when nothing opened (a driver with a SQLite of its own).
class TAdoSqliteOpenCapture {
public:
    TAdoSqliteOpenCapture();
    ~TAdoSqliteOpenCapture();
    TAdoSqliteOpenCapture(const TAdoSqliteOpenCapture&) = delete;
    TAdoSqliteOpenCapture& operator=(const TAdoSqliteOpenCapture&) = delete;

    // The last database opened on this thread since the capture was made (an earlier attempt
    // to connect may have opened and closed one).
    sqlite3* Opened() const { return m_opened; }

private:
    sqlite3* m_opened = nullptr;
    sqlite3** m_outerSlot; // an enclosing capture's, given back when this one goes
};
