#pragma once

// The ODBC driver manager converts wide text through the C library's LC_CTYPE; Qt leaves it at
// "C" when LANG is unset, which breaks Japanese text. Switch to a UTF-8 codeset when the
// current one is not UTF-8. Safe to call more than once.
void EnsureUtf8CType();
