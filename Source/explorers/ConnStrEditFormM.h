#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

// The editor of one saved connection ("接続文字列の編集"): its name and its string, and "..."
// for the connection-string builder.
//
// The string edit shows the text with its password masked ("********"). The editor keeps the
// string it was given, so that text left with the mask still means the password it had.
class TConnStrEditForm : public QDialog {
    Q_OBJECT
public:
    explicit TConnStrEditForm(QWidget* parent = nullptr);

    QString GetConnectionName() const;
    void SetConnectionName(const QString& name);
    // The string as edited, with a password still shown masked put back.
    QString GetConnectionString() const;
    void SetConnectionString(const QString& connectionString);

    // "...": the builder, started from the string as edited; its string on OK.
    void EditConnStrButtonClick();
    // OK: refuses a name the saved connections cannot hold, with the reason.
    void accept() override;

    QLineEdit* ConnectionNameEdit = nullptr;
    QLineEdit* ConnectionStringEdit = nullptr;
    QPushButton* EditConnStrButton = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    QString m_given; // the string as set, password included
};

// The longest name a saved connection may have (the column's length).
inline constexpr int kConnectionNameMaxLength = 50;
// Why a name cannot be stored (empty or too long); empty when it can.
QString ConnectionNameProblem(const QString& name);
