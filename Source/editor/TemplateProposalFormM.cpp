/*
 * Fills the template pop-up from the system database's template query and returns the chosen
 * template's text. UpdateList reopens the query on every call. It adds the rows whose name starts
 * with the prefix, between BeginFill and EndFill.
 */
#include "editor/TemplateProposalFormM.h"

#include "core/MainDataM.h"
#include "platform/ado/AdoField.h"

TTemplateProposalForm* TemplateProposalForm = nullptr;

QString TTemplateListViewItem::CellText(int column) const
{
    if (column == 0)
        return QStringLiteral("Template");
    // Column 0 is a fixed label and column 1 the text, so the template's name is stored but never
    // shown.
    return column == 1 ? TemplateText : QString();
}

QColor TTemplateListViewItem::CellColor(int column) const
{
    return column == 0 ? kProposalKeywordColor : QColor();
}

TTemplateProposalForm::TTemplateProposalForm(QWidget* parent) : TProposalForm(parent)
{
    setObjectName(QStringLiteral("TemplateProposalForm"));
    m_nodes = new TProposalNodes<TTemplateListViewItem>(this);
    SetListModel(m_nodes);
}

void TTemplateProposalForm::GetSelectedText(QString& text)
{
    const int row = FocusedRow();
    // No focused row, or a row past the list's end, gives an empty text.
    text = row >= 0 && row < m_nodes->Count() ? m_nodes->Node(row).TemplateText : QString();
}

void TTemplateProposalForm::UpdateList(const QString& prefix)
{
    TProposalForm::UpdateList(prefix);
    m_nodes->BeginFill();
    // Its destructor closes the query and ends the fill on every way out, including the early
    // return and any exception from the query.
    struct TFillEnd {
        TProposalNodes<TTemplateListViewItem>* nodes;
        TAdoDataSet* query;
        ~TFillEnd()
        {
            if (query)
                query->Close();
            nodes->EndFill();
        }
    } end{m_nodes, MainData ? MainData->TemplateQuery() : nullptr};
    if (!end.query)
        return;
    // Closing first makes Open read the table again instead of keeping a result that is already
    // open.
    end.query->Close();
    end.query->Open();
    TAdoField* name = end.query->FieldByName(QStringLiteral("TemplateName"));
    TAdoField* text = end.query->FieldByName(QStringLiteral("TemplateText"));
    for (end.query->First(); !end.query->Eof(); end.query->Next()) {
        const QString templateName = name->AsString();
        // An empty prefix keeps every template; otherwise the name must start with the prefix,
        // letter case ignored.
        if (prefix.isEmpty() || templateName.startsWith(prefix, Qt::CaseInsensitive))
            m_nodes->Add({templateName, text->AsString()});
    }
}
