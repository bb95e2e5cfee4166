#pragma once
#include "platform/ado/AdoField.h"

#include <QString>

// The layer's type table: which field type a column's type name stands for.
//
// SQLite's TEXT (and VARCHAR or CHAR without a length) and PostgreSQL's text and varchar
// without a length are those engines' ordinary strings, not long text: they are typed as wide
// strings with no size limit, so that grids edit and filter them and exports write them like
// any other string. Memo (long text) is kept for the real long types (CLOB, MEMO, LONGTEXT ...).

// A SQLite declared type ("VARCHAR(20)", "NUMERIC(10,2)", "TEXT") by SQLite's affinity words and
// the names other databases use for the same kinds; Unknown when nothing fits (or empty).
TAdoFieldDef AdoFieldDefFromDeclaredType(const QString& name, const QString& declared);

// Whether a driver's type name is an ordinary unbounded string of SQLite or PostgreSQL (the
// long character type their ODBC drivers report for it is then not a memo).
bool AdoIsOrdinaryStringTypeName(const QString& typeName);
