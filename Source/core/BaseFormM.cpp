#include "core/BaseFormM.h"

#include "core/FontSubstitution.h"
#include "core/FormStorage.h"

#include <QFont>
#include <QWidget>

TBaseForm::TBaseForm(QWidget* form) : m_form(form), m_formStorage(new TFormStorage(form))
{
    form->setWindowTitle(QStringLiteral("BaseForm"));
    form->setFont(FixedFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
}

TBaseForm::~TBaseForm()
{
    // The widget part still stands here, so the placement can still be read from it.
    m_formStorage->SavePlacementIfShown();
}

QList<QAction*> TBaseForm::ActionList() const { return m_form->actions(); }
