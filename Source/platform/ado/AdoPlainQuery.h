#pragma once
#include <QStringView>

// A statement that only reads: running it again changes nothing in the database (SELECT,
// VALUES, TABLE, SHOW, and WITH whose parts only read). A statement that changes rows and gives
// some back (INSERT ... RETURNING, a WITH holding a DELETE) is not one. Strings, quoted names
// and comments never count. Functions a query calls are taken as reading.
bool AdoIsPlainQuery(QStringView sql);
