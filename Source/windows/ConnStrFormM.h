#pragma once
#include <QDialog>

class QPlainTextEdit;

// Shows the target connection's connection string read-only ("接続文字列"). The caller hands
// the text with its password already masked: the form never sees a secret.
class TConnStrForm : public QDialog {
    Q_OBJECT
public:
    explicit TConnStrForm(QWidget* parent = nullptr);

    int ShowConnectionString(const QString& text);

    QPlainTextEdit* ConnStrMemo = nullptr;
};
