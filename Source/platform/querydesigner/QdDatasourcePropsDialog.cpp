/*
 * Shows the box's object as a fixed label and its alias in an editable field. The dialog never
 * changes the source; the caller reads Alias() after acceptance.
 */
#include "platform/querydesigner/QdDatasourcePropsDialog.h"

#include "platform/querydesigner/QdLanguage.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TQdDatasourcePropsDialog::TQdDatasourcePropsDialog(const TQdDataSource& source, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QdText("TacDatasourcePropsForm", "Caption"));
    auto* form = new QFormLayout(this);
    form->addRow(QdText("TacDatasourcePropsForm", "pDatasource.lObject.Caption"), new QLabel(QdObjectTitle(source.Object)));
    m_alias = new QLineEdit(source.Alias);
    form->addRow(QdText("TacDatasourcePropsForm", "pDatasource.lAlias.Caption"), m_alias);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QdText("TacDatasourcePropsForm", "pButtons.bOk.Caption"), QDialogButtonBox::AcceptRole)
        ->setDefault(true);
    buttons->addButton(QdText("TacDatasourcePropsForm", "pButtons.bCancel.Caption"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    setMinimumWidth(320);
}

QString TQdDatasourcePropsDialog::Alias() const
{
    // Outer blanks are dropped: "  o " gives "o", and a field of blanks gives an empty alias.
    return m_alias->text().trimmed();
}
