#pragma once
#include "platform/querydesigner/QdQuery.h"

#include <QDialog>

class QLineEdit;

// "データソース プロパティ": the object of a box and the alias that expressions call it by.
class TQdDatasourcePropsDialog : public QDialog {
    Q_OBJECT
public:
    TQdDatasourcePropsDialog(const TQdDataSource& source, QWidget* parent);

    QLineEdit* AliasEdit() const { return m_alias; }
    QString Alias() const;

private:
    QLineEdit* m_alias;
};
