#include "explorers/LoginPromptFormM.h"

#include "core/OkCancelDialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QThread>

TLoginPromptForm::TLoginPromptForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LoginPromptForm"));
    setWindowTitle(QStringLiteral("ログイン"));
    DataSourceLabel = new QLabel(this);
    DataSourceLabel->setTextFormat(Qt::PlainText);
    ReasonLabel = new QLabel(this);
    ReasonLabel->setTextFormat(Qt::PlainText);
    ReasonLabel->setWordWrap(true);
    UserNameEdit = new QLineEdit(this);
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("データソース:"), DataSourceLabel);
    form->addRow(QStringLiteral("理由:"), ReasonLabel);
    form->addRow(QStringLiteral("ユーザー名:"), UserNameEdit);
    form->addRow(QStringLiteral("パスワード:"), PasswordEdit);
    LayOutOkCancelDialog(this, form);
    resize(400, sizeHint().height());
}

void TLoginPromptForm::SetRequest(const TAdoCredentialsRequest& request)
{
    DataSourceLabel->setText(request.DataSource);
    ReasonLabel->setText(request.DriverMessage);
    UserNameEdit->setText(request.UserName);
    PasswordEdit->clear();
    // With the user known, the password is what is missing.
    (request.UserName.isEmpty() ? UserNameEdit : PasswordEdit)->setFocus();
}

TAdoCredentials TLoginPromptForm::Credentials() const
{
    return {UserNameEdit->text(), PasswordEdit->text()};
}

bool AskLoginCredentials(const TAdoCredentialsRequest& request, TAdoCredentials& answer)
{
    // A window can only be shown from the UI thread; a connection opened elsewhere fails with
    // the driver's refusal, as when the user cancels.
    if (!qApp || QThread::currentThread() != qApp->thread())
        return false;
    TLoginPromptForm form(QApplication::activeWindow());
    form.SetRequest(request);
    if (form.exec() != QDialog::Accepted)
        return false;
    answer = form.Credentials();
    return true;
}

TLoginPromptInstaller::TLoginPromptInstaller() : m_previous(SetAdoCredentialsPrompt(&AskLoginCredentials)) {}

TLoginPromptInstaller::~TLoginPromptInstaller()
{
    SetAdoCredentialsPrompt(m_previous);
}
