#include "explorers/ExplorerFormM.h"

#include "core/AppOption.h"
#include "core/FormStorage.h"
#include "core/MainDataM.h"

TExplorerForm::TExplorerForm(const QString& formName, const QString& caption, QWidget* parent)
    : QDockWidget(parent), TBaseForm(this)
{
    setObjectName(formName);
    setWindowTitle(caption);
    // Docked at 200 pixels wide; the design size when it floats.
    resize(200, 600);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                | QDockWidget::DockWidgetFloatable);
    if (MainData)
        JvFormStorage().SetAppStorage(&MainData->AppStorage());
    JvFormStorage().SetAppStoragePath(QStringLiteral("Forms\\") + formName + QStringLiteral("\\"));
}

void TExplorerForm::ApplyWindowFont()
{
    QFont font = this->font();
    font.setFamily(ApplicationOption.ViewGeneralFont);
    if (ApplicationOption.ViewGeneralFontSize > 0)
        font.setPointSize(ApplicationOption.ViewGeneralFontSize);
    setFont(font);
}
