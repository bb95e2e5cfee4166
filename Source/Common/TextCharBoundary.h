#pragma once
#include "Common/TextFileEncoding.h"
#include "Common/codeconv.h"

#include <QtGlobal>

// Where a piece of a text read in pieces may end (a CSV line longer than a piece, a large file
// searched in blocks), so that decoding the pieces one after another gives the characters
// decoding the whole text gives: the end of the last character that lies whole within the first
// `limit` bytes (never 0 for a limit of kMinCharBoundaryLimit or more). `data` begins at a
// character's start, in the ISO-2022-JP shift `jisShift`, which returns the shift in force at
// the end. UTF-7: `utf7RunOpen` tells whether the bytes go on with a base64 run cut short at the
// end of the previous piece, and returns whether this one ends inside a run (cut after whole
// groups of eight characters, which hold whole UTF-16 units and no bits left over).
qsizetype WholeCharsEnd(TTextEncoding encoding, const char* data, qsizetype limit, TJisShift& jisShift,
                        bool& utf7RunOpen);

// A piece at least this long holds a whole character of every encoding, escape sequence included.
constexpr qsizetype kMinCharBoundaryLimit = 16;
