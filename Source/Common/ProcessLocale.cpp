/*
 * Sets LC_CTYPE from the environment. When the resulting codeset is not UTF-8, it falls back to
 * C.UTF-8, then to en_US.UTF-8.
 */
#include "Common/ProcessLocale.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>

void EnsureUtf8CType()
{
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0))
        return;
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        std::setlocale(LC_CTYPE, "en_US.UTF-8");
}
