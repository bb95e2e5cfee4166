#pragma once
#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QCheckBox;
class QThread;

// The connection-string builder ("接続文字列の作成"): what to open (an ODBC data source, an
// ODBC driver with its keys, or a SQLite file), the user, the password (typed hidden, kept in
// the string only with "パスワードを保存する"), the other keys as "key=value" lines, and a test
// that opens a connection of its own and shows how it went, never the password.
//
// It starts from a string; text it cannot read (an unterminated quote, another provider, a UDL
// file) opens it empty with the reason shown.
class TConnStrBuilderForm : public QDialog {
    Q_OBJECT
public:
    enum class TSourceKind { DataSource, Driver, SqliteFile };

    explicit TConnStrBuilderForm(QWidget* parent = nullptr);

    void SetConnectionString(const QString& connectionString);
    // The string the fields make, password included.
    QString GetConnectionString() const;

    TSourceKind SourceKind() const;
    void SetSourceKind(TSourceKind kind);

    // "接続テスト": opens the built string on a connection of its own, away from the window,
    // within the connection timeout of the options; the outcome goes to StatusLabel.
    void TestButtonClick();
    bool TestRunning() const { return !m_test.isNull(); }
    // "参照...": picks the SQLite file.
    void SqliteFileButtonClick();

    QRadioButton* DataSourceRadio = nullptr;
    QRadioButton* DriverRadio = nullptr;
    QRadioButton* SqliteFileRadio = nullptr;
    QComboBox* DataSourceCombo = nullptr;
    QComboBox* DriverCombo = nullptr;
    QLineEdit* SqliteFileEdit = nullptr;
    QPushButton* SqliteFileButton = nullptr;
    QLineEdit* UserNameEdit = nullptr;
    QLineEdit* PasswordEdit = nullptr;
    QCheckBox* SavePasswordCheck = nullptr;
    QPlainTextEdit* OtherKeysMemo = nullptr;
    QPushButton* TestButton = nullptr;
    QLabel* StatusLabel = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    void ClearFields();
    void UpdateEnabling();
    void ShowTestOutcome(bool connected, const QString& message);

    QPointer<QThread> m_test;
};
