/*
 * Builds the CSV export options group: four check boxes, all checked, in a vertical layout. The
 * three quoting boxes are read back as a TCsvQuoting.
 */
#include "documents/CsvOptionsGroup.h"

#include <QCheckBox>
#include <QVBoxLayout>

TCsvOptionsGroup::TCsvOptionsGroup(QWidget* parent) : QGroupBox(QStringLiteral("オプション"), parent)
{
    auto box = [this](const char* name, const QString& text) {
        auto* check = new QCheckBox(text, this);
        // Each box is named after the member that holds it.
        check->setObjectName(QLatin1String(name));
        check->setChecked(true);
        return check;
    };
    FirstLineAsSchemaCheckBox = box("FirstLineAsSchemaCheckBox", QStringLiteral("先頭行にカラム名を出力する"));
    QuoteStrValuesCheckBox = box("QuoteStrValuesCheckBox", QStringLiteral("文字データを引用符(\")で括る"));
    QuoteNumValuesCheckBox = box("QuoteNumValuesCheckBox", QStringLiteral("数値データを引用符(\")で括る"));
    QuoteDateValuesCheckBox = box("QuoteDateValuesCheckBox", QStringLiteral("日付データを引用符(\")で括る"));
    auto* layout = new QVBoxLayout(this);
    for (QCheckBox* check : {FirstLineAsSchemaCheckBox, QuoteStrValuesCheckBox, QuoteNumValuesCheckBox,
                             QuoteDateValuesCheckBox})
        layout->addWidget(check);
}

// The header box is left out; TCsvQuoting carries only the three quoting choices.
TCsvQuoting TCsvOptionsGroup::Quoting() const
{
    TCsvQuoting quoting;
    quoting.Text = QuoteStrValuesCheckBox->isChecked();
    quoting.Number = QuoteNumValuesCheckBox->isChecked();
    quoting.Date = QuoteDateValuesCheckBox->isChecked();
    return quoting;
}
