/*
 * A modal, read-only window showing the text handed to ShowConnectionString, with one button that
 * closes it.
 */
#include "windows/ConnStrFormM.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TConnStrForm::TConnStrForm(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("接続文字列"));
    resize(392, 273);
    ConnStrMemo = new QPlainTextEdit(this);
    ConnStrMemo->setReadOnly(true);
    // The button colour marks the box as text that cannot be edited.
    ConnStrMemo->setBackgroundRole(QPalette::Button);
    auto* close = new QPushButton(QString::fromUtf8("閉じる"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ConnStrMemo, 1);
    layout->addLayout(bar);
}

int TConnStrForm::ShowConnectionString(const QString& text)
{
    ConnStrMemo->setPlainText(text);
    // The text is set before exec, which blocks until the button accepts the dialog or it is
    // dismissed, and returns the dialog's result code.
    return exec();
}
