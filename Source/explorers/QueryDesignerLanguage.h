#pragma once
#include <QString>

// The designer's Japanese texts: the resource "QueryDesigner.Japanese.lng" of the program's
// resource folder, registered with the designer's language manager as "Japanese" and made the
// current language. Raises EVgError when the resource cannot be read.
void RegisterQueryDesignerLanguage();
QString QueryDesignerLanguageFile();
