/*
 * Runs a modal Qt save dialog and returns the chosen path, or an empty string when it is cancelled
 * or returns no file. When combo items are given, the dialog switches to Qt's own widget dialog
 * and adds a labelled combo box as a new row of its grid layout. The combo's index is copied back
 * into comboIndex only after the dialog is accepted, so a cancelled dialog leaves the caller's
 * value as it was.
 */
#include "core/ExtSaveDialog.h"

#include "platform/shellviews/NameIconProvider.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

QString ExecuteExtSaveDialog(QWidget* parent, const QString& caption, const QString& path,
                             const QString& filter, const QString& defaultSuffix,
                             const QString& comboLabel, const QStringList& comboItems,
                             int& comboIndex)
{
    QFileDialog dialog(parent, caption, path, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setIconProvider(&SharedNameIconProvider()); // Japanese type texts, as in every file dialog
    QComboBox* combo = nullptr;
    if (!comboItems.isEmpty()) {
        // Only Qt's own dialog has a layout that can take another row.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        // If the layout is not a QGridLayout, no combo is added and combo stays null, so
        // comboIndex is left unchanged even when the dialog is accepted.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            combo = new QComboBox(&dialog);
            combo->addItems(comboItems);
            // An index outside the items becomes -1, so nothing is preselected: for example, 5
            // with three items shows an empty combo.
            combo->setCurrentIndex(comboIndex >= 0 && comboIndex < comboItems.size() ? comboIndex : -1);
            auto* label = new QLabel(comboLabel, &dialog);
            label->setBuddy(combo);
            // rowCount is the first free row, so the label and combo go below every row the dialog
            // already has.
            const int row = grid->rowCount();
            grid->addWidget(label, row, 0);
            grid->addWidget(combo, row, 1);
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    if (combo)
        comboIndex = combo->currentIndex();
    return dialog.selectedFiles().constFirst();
}
