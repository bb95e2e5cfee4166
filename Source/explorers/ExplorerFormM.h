#pragma once
#include "core/BaseFormM.h"

#include <QDockWidget>
#include <QString>

// Base of the dockable tool windows (query, database and history explorers). Each is created
// once, lives until the program ends and is docked into the main window. Its object name is its
// form name, which the main window's dock layout stores; its placement lies under
// "Forms\<form name>\" of the data module's settings storage.
//
// ApplyOptions applies the window font and the window's own display settings; the main window
// calls it after the options change, and each tool window calls it when it is created.
class TExplorerForm : public QDockWidget, public TBaseForm {
    Q_OBJECT
public:
    TExplorerForm(const QString& formName, const QString& caption, QWidget* parent = nullptr);

    virtual void ApplyOptions() = 0;

protected:
    // The window font of the settings (ViewGeneralFont, ViewGeneralFontSize), the part of
    // ApplyOptions every tool window shares.
    void ApplyWindowFont();
};
