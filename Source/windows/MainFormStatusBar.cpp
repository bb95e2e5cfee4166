// The main window's status bar.
#include "windows/MainFormM.h"

void TMainForm::UpdateStatusBar()
{
}
