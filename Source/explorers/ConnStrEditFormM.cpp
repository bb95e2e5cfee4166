/*
 * Edits the name and string of one saved connection while the string edit shows the password
 * masked. SetConnectionString keeps the full string in m_given and shows its masked form.
 * GetConnectionString parses the edited text and puts the kept password back wherever a password
 * still reads as the mask. The builder is given that unmasked string, and its result goes back
 * through SetConnectionString, which replaces m_given. accept checks the name before the dialog
 * closes.
 */
#include "explorers/ConnStrEditFormM.h"

#include "core/MainDataSupport.h"
#include "core/Prompter.h"
#include "explorers/ConnStrBuilderFormM.h"
#include "platform/ado/AdoConnectionString.h"
#include "platform/ado/AdoError.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kMask = QStringLiteral("********");

// Password and PWD are the two keys treated as passwords, compared without regard to case.
bool IsPasswordKey(const QString& key)
{
    return key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0
           || key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0;
}

// The edited string with every password still showing the mask set back to the given one.
QString UnmaskPasswords(const QString& edited, const QString& given)
{
    // Text that holds no mask is returned as it is, without being parsed.
    if (!edited.contains(kMask))
        return edited;
    try {
        const QString password = TAdoConnectionString(given).Password();
        const TAdoConnectionString parsed(edited);
        TAdoConnectionString result = parsed;
        for (const auto& [key, value] : parsed.Pairs()) {
            // Only a value that exactly equals the mask is replaced, so a newly typed password is
            // kept. For example, given "PWD=secret;DSN=a" and edited "PWD=********;DSN=b", the
            // result holds PWD=secret and DSN=b.
            if (IsPasswordKey(key) && value == kMask)
                result.SetValue(key, password);
            else if (key.compare(QLatin1String("Extended Properties"), Qt::CaseInsensitive) == 0
                     && value.contains(kMask))
                result.SetValue(key, UnmaskPasswords(value, given));
        }
        return result.ToString();
    } catch (const EAdoError&) {
        // This also covers a given string that fails to parse.
        return edited; // not a connection string: storing it reports why
    }
}

} // namespace

QString ConnectionNameProblem(const QString& name)
{
    // The blank check trims the name, but the length check counts the name untrimmed, in UTF-16
    // units. A 51-unit name therefore gets a message naming 50.
    if (name.trimmed().isEmpty())
        return QStringLiteral("接続名を入力してください。");
    if (name.size() > kConnectionNameMaxLength)
        return QStringLiteral("接続名は %1 文字以内で入力してください。").arg(kConnectionNameMaxLength);
    return QString();
}

TConnStrEditForm::TConnStrEditForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ConnStrEditForm"));
    setWindowTitle(QStringLiteral("接続文字列の編集"));
    ConnectionNameEdit = new QLineEdit(this);
    ConnectionStringEdit = new QLineEdit(this);
    EditConnStrButton = new QPushButton(QStringLiteral("..."), this);
    EditConnStrButton->setToolTip(QStringLiteral("接続文字列を作成します"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("接続名"), this), 0, 0);
    grid->addWidget(ConnectionNameEdit, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("接続文字列"), this), 1, 0);
    grid->addWidget(ConnectionStringEdit, 1, 1);
    grid->addWidget(EditConnStrButton, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    OkButton = buttons->button(QDialogButtonBox::Ok);
    CancelButton = buttons->button(QDialogButtonBox::Cancel);
    OkButton->setText(QStringLiteral("OK"));
    CancelButton->setText(QStringLiteral("キャンセル"));
    // The signal is connected to the overriding accept so that OK runs the name check.
    connect(buttons, &QDialogButtonBox::accepted, this, &TConnStrEditForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(EditConnStrButton, &QPushButton::clicked, this, &TConnStrEditForm::EditConnStrButtonClick);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    resize(480, sizeHint().height());
}

QString TConnStrEditForm::GetConnectionName() const
{
    return ConnectionNameEdit->text();
}

void TConnStrEditForm::SetConnectionName(const QString& name)
{
    ConnectionNameEdit->setText(name);
}

QString TConnStrEditForm::GetConnectionString() const
{
    return UnmaskPasswords(ConnectionStringEdit->text(), m_given);
}

void TConnStrEditForm::SetConnectionString(const QString& connectionString)
{
    m_given = connectionString;
    ConnectionStringEdit->setText(MaskedConnectionString(connectionString));
}

void TConnStrEditForm::EditConnStrButtonClick()
{
    TConnStrBuilderForm builder(this);
    // The builder starts from the unmasked string, so it sees and can test the real password.
    // Cancelling the builder changes nothing.
    builder.SetConnectionString(GetConnectionString());
    if (builder.exec() == QDialog::Accepted)
        SetConnectionString(builder.GetConnectionString());
}

void TConnStrEditForm::accept()
{
    const QString problem = ConnectionNameProblem(GetConnectionName());
    if (!problem.isEmpty()) {
        // On a bad name the dialog stays open, with focus on the name edit.
        ShowWarningMessage(problem);
        ConnectionNameEdit->setFocus();
        return;
    }
    QDialog::accept();
}
