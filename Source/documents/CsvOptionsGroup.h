#pragma once
#include "documents/ExportValueText.h"

#include <QGroupBox>

class QCheckBox;

// The CSV options both CSV export windows show in their group "オプション": the header line and
// which classes of values are quoted, all on at first.
class TCsvOptionsGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TCsvOptionsGroup(QWidget* parent);
    TCsvQuoting Quoting() const;

    QCheckBox* FirstLineAsSchemaCheckBox;
    QCheckBox* QuoteStrValuesCheckBox;
    QCheckBox* QuoteNumValuesCheckBox;
    QCheckBox* QuoteDateValuesCheckBox;
};
