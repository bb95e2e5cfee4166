// The main window's toolbars and the layout of its bars and tool windows.
#include "windows/MainFormM.h"

#include <QToolBar>

QToolBar* TMainForm::ToolBarNamed(const char* name) const
{
    return findChild<QToolBar*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

bool TMainForm::IsToolBarShown(const char* name) const
{
    const QToolBar* bar = ToolBarNamed(name);
    return bar && !bar->isHidden();
}

void TMainForm::ToggleToolBar(const char* name)
{
    if (QToolBar* bar = ToolBarNamed(name))
        bar->setVisible(bar->isHidden());
}

void TMainForm::ResetLayout()
{
}
