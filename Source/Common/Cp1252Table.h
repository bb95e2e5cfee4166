#pragma once

// Code page 1252 as data, generated from the C library's charmap by
// scripts/gen-codepage-tables.py. Cp1252Codec is the one user.
namespace Cp1252Table {

// The character of each byte; every byte has one (the five the code page leaves unassigned
// are the C1 controls of the same number, as Windows decodes them).
extern const char16_t SingleByte[256];

} // namespace Cp1252Table
