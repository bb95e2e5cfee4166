/*
 * Holds the main window's interface pointer, null until a main window sets it.
 */
#include "core/MainFormIntf.h"

IMainForm* MainFormIntf = nullptr;
