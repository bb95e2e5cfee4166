/*
 * Builds the login dialog that a connection shows when its driver asks for credentials, and
 * installs the function that shows it as the connection layer's credentials prompt.
 * AskLoginCredentials runs the dialog in a fixed order: SetRequest fills it from the request, exec
 * shows it, and Credentials reads the typed answer only after acceptance. TLoginPromptInstaller
 * swaps that prompt in when it is constructed and puts back the previous one when it is destroyed,
 * so its lifetime bounds when connections can ask the user.
 */
#include "explorers/LoginPromptFormM.h"

#include "core/OkCancelDialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QThread>

namespace {

// The number of text lines the reason box has room for; longer driver messages scroll inside it.
constexpr int kReasonLines = 4;

} // namespace

TLoginPromptForm::TLoginPromptForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LoginPromptForm"));
    setWindowTitle(QStringLiteral("ログイン"));
    DataSourceLabel = new QLabel(this);
    DataSourceLabel->setTextFormat(Qt::PlainText);
    ReasonText = new QPlainTextEdit(this);
    ReasonText->setReadOnly(true);
    ReasonText->setFrameShape(QFrame::NoFrame);
    ReasonText->viewport()->setBackgroundRole(QPalette::Window);
    ReasonText->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    ReasonText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ReasonText->setTabChangesFocus(true);
    // Reached only by clicking, so Tab moves between the user and password fields without stopping
    // on the read-only reason.
    ReasonText->setFocusPolicy(Qt::ClickFocus);
    // A fixed room of a few lines: the dialog's size never depends on how much the driver says.
    const QMargins margins = ReasonText->contentsMargins();
    // With 16-pixel line spacing, a document margin of 4 and no contents margins, the height is 16
    // * 4 + 2 * 4 = 72 pixels.
    ReasonText->setFixedHeight(ReasonText->fontMetrics().lineSpacing() * kReasonLines +
                               2 * int(ReasonText->document()->documentMargin()) + margins.top() + margins.bottom());
    UserNameEdit = new QLineEdit(this);
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("データソース:"), DataSourceLabel);
    form->addRow(QStringLiteral("理由:"), ReasonText);
    form->addRow(QStringLiteral("ユーザー名:"), UserNameEdit);
    form->addRow(QStringLiteral("パスワード:"), PasswordEdit);
    LayOutOkCancelDialog(this, form);
    // The width is fixed at 400 pixels and the height is what the layout asks for.
    resize(400, sizeHint().height());
}

void TLoginPromptForm::SetRequest(const TAdoCredentialsRequest& request)
{
    DataSourceLabel->setText(request.DataSource);
    ReasonText->setPlainText(request.DriverMessage);
    UserNameEdit->setText(request.UserName);
    // The password is never carried over from an earlier request.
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
    // The dialog lives on the stack for this one request; with no active window it is top-level.
    TLoginPromptForm form(QApplication::activeWindow());
    form.SetRequest(request);
    if (form.exec() != QDialog::Accepted)
        return false;
    answer = form.Credentials();
    return true;
}

// The prompt that was installed before is kept from SetAdoCredentialsPrompt's return value.
TLoginPromptInstaller::TLoginPromptInstaller() : m_previous(SetAdoCredentialsPrompt(&AskLoginCredentials)) {}

TLoginPromptInstaller::~TLoginPromptInstaller()
{
    // Nested installers must be destroyed in reverse order for the first prompt to come back.
    SetAdoCredentialsPrompt(m_previous);
}
