#pragma once
#include "platform/querydesigner/QdQuery.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

// "リンク プロパティ": which rows of the two sources a link keeps (all rows of a side make an
// outer join) and the join condition written by hand in place of the field pair.
class TQdLinkPropsDialog : public QDialog {
    Q_OBJECT
public:
    TQdLinkPropsDialog(const TQdLink& link, const TQdDataSource& left, const TQdDataSource& right, QWidget* parent);

    QCheckBox* AllFromLeftBox() const { return m_allFromLeft; }
    QCheckBox* AllFromRightBox() const { return m_allFromRight; }
    QLineEdit* ExpressionEdit() const { return m_expression; }
    // The link as the dialog's controls now have it.
    void ApplyTo(TQdLink& link) const;

private:
    QCheckBox* m_allFromLeft;
    QCheckBox* m_allFromRight;
    QLineEdit* m_expression;
};
