#pragma once
// The template pop-up: the SQL templates of the system database, whose names start with the
// prefix, in the table's order; accepting one inserts its text.
#include "editor/ProposalFormM.h"

// A row of the template list.
struct TTemplateListViewItem {
    QString TemplateName;
    QString TemplateText;

    QString CellText(int column) const;
    QColor CellColor(int column) const;
};

class TTemplateProposalForm : public TProposalForm {
    Q_OBJECT
public:
    explicit TTemplateProposalForm(QWidget* parent = nullptr);

    void GetSelectedText(QString& text) override;
    // Reads the template table again; an unreadable table raises. No row is focused.
    void UpdateList(const QString& prefix) override;

    const TProposalNodes<TTemplateListViewItem>& Nodes() const { return *m_nodes; }

private:
    TProposalNodes<TTemplateListViewItem>* m_nodes = nullptr;
};

extern TTemplateProposalForm* TemplateProposalForm;
