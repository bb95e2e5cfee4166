/*
 * Shows a link's two sources and field pair as fixed labels, and lets the user set whether each
 * side keeps all its rows and edit the join expression. The dialog changes only its own controls;
 * the caller copies them into the link with ApplyTo after the dialog is accepted.
 */
#include "platform/querydesigner/QdLinkPropsDialog.h"

#include "platform/querydesigner/QdLanguage.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString LinkText(const char* key)
{
    return QdText("TacLinkPropsForm", key);
}

} // namespace

TQdLinkPropsDialog::TQdLinkPropsDialog(const TQdLink& link, const TQdDataSource& left, const TQdDataSource& right,
                                       QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(LinkText("Caption"));
    auto* form = new QFormLayout(this);
    form->addRow(LinkText("pObjects.pLeftObj.lLeftObject.Caption"), new QLabel(QdSourceTitle(left)));
    m_allFromLeft = new QCheckBox(LinkText("pObjects.pLeftObj.cbAllFromLeft.Caption"));
    m_allFromLeft->setChecked(link.AllFromLeft);
    form->addRow(m_allFromLeft);
    form->addRow(LinkText("pObjects.pRightObj.lRightObject.Caption"), new QLabel(QdSourceTitle(right)));
    m_allFromRight = new QCheckBox(LinkText("pObjects.pRightObj.cbAllFromRight.Caption"));
    m_allFromRight->setChecked(link.AllFromRight);
    form->addRow(m_allFromRight);
    form->addRow(LinkText("pSimple.pLeftCol.lLeftColumn.Caption"), new QLabel(link.LeftField));
    form->addRow(LinkText("pSimple.pRightCol.lRightColumn.Caption"), new QLabel(link.RightField));
    m_expression = new QLineEdit(link.Expression);
    form->addRow(LinkText("pExpression.lJoinExpression.Caption"), m_expression);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(LinkText("pButtons.bOk.Caption"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(LinkText("pButtons.bCancel.Caption"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void TQdLinkPropsDialog::ApplyTo(TQdLink& link) const
{
    // Only the two flags and the expression are written; the field pair and the other members of
    // the link keep their values. An expression of blanks becomes empty.
    link.AllFromLeft = m_allFromLeft->isChecked();
    link.AllFromRight = m_allFromRight->isChecked();
    link.Expression = m_expression->text().trimmed();
}
