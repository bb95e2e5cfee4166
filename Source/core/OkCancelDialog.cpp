/*
 * Puts the given content layout in a vertical layout on the dialog, with an OK / Cancel button box
 * below it whose signals accept or reject the dialog.
 */
#include "core/OkCancelDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

void LayOutOkCancelDialog(QDialog* dialog, QLayout* content)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // The captions are set explicitly, so they do not depend on Qt's own button texts.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Constructing the layout with the dialog installs it on the dialog, which must have no layout
    // yet.
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(content);
    layout->addWidget(buttons);
}
