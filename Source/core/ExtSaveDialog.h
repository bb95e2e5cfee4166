#pragma once
#include <QString>
#include <QStringList>

class QWidget;

// A save dialog with an extra combo box under the file name (the query save dialog's choice of
// encoding). It proposes `path` (folder and file name), adds `defaultSuffix` to a name typed
// without one and never asks about overwriting: the caller asks its own question. comboIndex
// comes in as the preselected entry (-1 leaves none selected) and returns the chosen one; the
// combo box is left out when comboItems is empty. Returns the chosen path, empty when cancelled.
QString ExecuteExtSaveDialog(QWidget* parent, const QString& caption, const QString& path,
                             const QString& filter, const QString& defaultSuffix,
                             const QString& comboLabel, const QStringList& comboItems,
                             int& comboIndex);
