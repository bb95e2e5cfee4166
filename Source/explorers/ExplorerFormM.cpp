/*
 * Sets up the base of the dockable tool windows: it names and sizes the dock, allows closing,
 * moving and floating, and points its form storage at the data module's settings under a path per
 * form. ApplyWindowFont applies the shared window font from the options.
 */
#include "explorers/ExplorerFormM.h"

#include "core/AppOption.h"
#include "core/FontSubstitution.h"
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
    // Without a data module, only the storage path is set.
    if (MainData)
        JvFormStorage().SetAppStorage(&MainData->AppStorage());
    // For the form name HistoryExplorerForm, the path is "Forms\HistoryExplorerForm\".
    JvFormStorage().SetAppStoragePath(QStringLiteral("Forms\\") + formName + QStringLiteral("\\"));
}

void TExplorerForm::ApplyWindowFont()
{
    setFont(SettingFont(font(), ApplicationOption.ViewGeneralFont, ApplicationOption.ViewGeneralFontSize));
}
