#pragma once
#include <QString>
#include <functional>

// The login prompt's seam. A connection whose login prompt is on asks here for what its provider
// still needs (for ODBC: user and password, when the driver refused for missing or wrong
// credentials; a SQLite file needs nothing). The application installs its credentials dialog;
// tests install a function that answers. With nothing installed the connection fails with the
// driver's error, as when the user cancels.

struct TAdoCredentialsRequest {
    QString DataSource;  // what is being opened (DSN, driver or file), for the dialog's text
    QString UserName;    // the user the string gave, as the dialog's initial value
    QString DriverMessage; // why the driver refused
};

struct TAdoCredentials {
    QString UserName;
    QString Password;
};

// Returns false when the user cancelled.
using TAdoCredentialsPrompt = std::function<bool(const TAdoCredentialsRequest&, TAdoCredentials&)>;

// Installs the prompt for every connection (pass {} to remove it); returns the previous one.
TAdoCredentialsPrompt SetAdoCredentialsPrompt(TAdoCredentialsPrompt prompt);
// Asks the installed prompt; false when none is installed or the user cancelled.
bool AskAdoCredentials(const TAdoCredentialsRequest& request, TAdoCredentials& answer);
