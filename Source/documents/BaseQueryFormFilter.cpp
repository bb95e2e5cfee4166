// The filter bar of the result pane: applying and clearing the filter, and the quick-filter
// commands, which build and trim the filter text with the filter's own tokenizer, so that the
// text in the edit stays what the dataset filters by.
#include "documents/BaseQueryFormM.h"

#include "platform/ado/AdoFilter.h"
#include "platform/ado/AdoRecordView.h"
#include "platform/grid/ResultGrid.h"

#include <QAction>
#include <QLineEdit>
#include <QScopeGuard>

#include <utility>

void TBaseQueryForm::ApplyFilterActionExecute()
{
    if (m_applyFilterAction->isChecked()) {
        ResultSource()->SetFilter(QString(), false);
        m_applyFilterAction->setChecked(false);
    } else {
        ResultSource()->SetFilter(m_filterEdit->text(), true); // an invalid filter raises here
        m_applyFilterAction->setChecked(true);
    }
    UpdateRecordCount();
}

void TBaseQueryForm::ResetFilter()
{
    m_filterEdit->clear();
    m_applyFilterAction->setChecked(false);
    const bool held = std::exchange(m_holdRecordCount, true);
    const auto release = qScopeGuard([&] { m_holdRecordCount = held; });
    ResultSource()->SetFilter(QString(), false);
}

void TBaseQueryForm::ClearFilterActionExecute()
{
    ResetFilter(); // the counter follows at the grid's next selection change
}

QString TBaseQueryForm::FocusedValueCondition() const
{
    TAdoRecordView* source = ResultSource();
    const int column = m_resultGrid->FocusedColumn();
    const qint64 row = source->CurrentRow();
    if (!source->Active() || column < 0 || column >= source->FieldCount() || row < 0)
        return QString();
    // Built from the stored value: the shown text may be rounded and select other rows.
    const TAdoFieldDef& def = source->FieldDef(column);
    const TAdoFieldClass fieldClass = AdoFieldClassOf(def.DataType);
    const QString valueText =
        AdoFilterText::ExactValueText(source->Value(row, column), source->Text(row, column), fieldClass);
    return AdoFilterText::Condition(def.Name, fieldClass, source->IsNull(row, column), valueText);
}

void TBaseQueryForm::ApplyFilterText(const QString& text)
{
    m_filterEdit->setText(text);
    ResultSource()->SetFilter(text, true); // raises for an invalid filter: the edit keeps the text
    m_applyFilterAction->setChecked(true);
    UpdateRecordCount();
}

void TBaseQueryForm::FilterThisValueActionExecute()
{
    const QString condition = FocusedValueCondition();
    if (!condition.isEmpty())
        ApplyFilterText(condition);
}

void TBaseQueryForm::AddFilterActionExecute()
{
    const QString condition = FocusedValueCondition();
    if (!condition.isEmpty())
        ApplyFilterText(AdoFilterText::AppendCondition(m_filterEdit->text(), condition));
}

void TBaseQueryForm::CopyToFilterActionExecute()
{
    const int column = m_resultGrid->HotColumn();
    if (!ResultSource()->Active() || column < 0 || column >= ResultSource()->FieldCount())
        return;
    QString text = m_filterEdit->text();
    if (!text.isEmpty())
        text += QStringLiteral(" AND ");
    text += AdoFilterText::Name(ResultSource()->FieldDef(column).Name) + QStringLiteral(" = ");
    m_filterEdit->setText(text);
    m_filterEdit->setFocus();
    m_filterEdit->setCursorPosition(int(text.size()));
}

void TBaseQueryForm::RemoveFilterActionExecute()
{
    QString remaining;
    if (!AdoFilterText::RemoveLastCondition(m_filterEdit->text(), remaining)) {
        ResetFilter();
        return;
    }
    m_filterEdit->setText(remaining);
    ResultSource()->SetFilter(remaining, true);
    m_applyFilterAction->setChecked(true);
}
