#pragma once
#include <QString>

// Translates an edit mask of the masked edit control ("mask;save literals;blank character":
// 0 9 # L l A a C c > < <> \ : / _) into the line edit's input mask. Empty stays empty.
QString EditMaskToInputMask(const QString& editMask);
