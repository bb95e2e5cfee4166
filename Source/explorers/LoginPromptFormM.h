#pragma once
#include "platform/ado/AdoCredentials.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The login prompt ("ログイン") a connection shows when its driver refused for missing or wrong
// credentials: what is being opened, the driver's reason, the user (filled from the connection
// string) and the password, typed hidden.
class TLoginPromptForm : public QDialog {
    Q_OBJECT
public:
    explicit TLoginPromptForm(QWidget* parent = nullptr);

    void SetRequest(const TAdoCredentialsRequest& request);
    TAdoCredentials Credentials() const;

    QLabel* DataSourceLabel = nullptr;
    // The driver's own words, as long as they are: wrapped, scrolled when they run past a few
    // lines, and selectable for copying.
    QPlainTextEdit* ReasonText = nullptr;
    QLineEdit* UserNameEdit = nullptr;
    QLineEdit* PasswordEdit = nullptr;
};

// Shows the login prompt over the active window; false when the user cancelled.
bool AskLoginCredentials(const TAdoCredentialsRequest& request, TAdoCredentials& answer);

// Installs AskLoginCredentials as every connection's credentials prompt for as long as it
// lives, and puts back the prompt that was there before.
class TLoginPromptInstaller {
public:
    TLoginPromptInstaller();
    ~TLoginPromptInstaller();
    TLoginPromptInstaller(const TLoginPromptInstaller&) = delete;
    TLoginPromptInstaller& operator=(const TLoginPromptInstaller&) = delete;

private:
    TAdoCredentialsPrompt m_previous;
};
