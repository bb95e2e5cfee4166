/*
 * Builds a connection string from three kinds of target: an ODBC data source, an ODBC driver, or a
 * SQLite file. It also reads a string back into the same fields. SetConnectionString flattens the
 * given string, picks the radio button from the provider kind, and sends every key the fields do
 * not own into the "key=value" memo. GetConnectionString reverses that path: the fields come first
 * and the memo lines are added after them. The connection test runs on a QThread held in m_test;
 * while that pointer is non-null, UpdateEnabling keeps the test button disabled.
 */
#include "explorers/ConnStrBuilderFormM.h"

#include "core/AppOption.h"
#include "core/Prompter.h"
#include "explorers/DSNFuncs.h"
#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoConnectionString.h"
#include "platform/ado/AdoError.h"
#include "platform/odbcinst/OdbcDataSources.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QVBoxLayout>
#include <memory>

namespace {

using TPairs = QList<QPair<QString, QString>>;

// Keys the fields stand for; every other key is one of the "key=value" lines.
const char* const kFieldKeys[] = {"Provider", "Data Source", "DSN", "DRIVER", "User ID", "UID",
                                  "Password", "PWD", "Persist Security Info", "Extended Properties"};

// Compares without regard to case against all ten keys in turn. Keys it matches never appear in
// the memo, and memo lines naming them are ignored.
bool IsFieldKey(const QString& key)
{
    for (const char* fieldKey : kFieldKeys)
        if (key.compare(QLatin1String(fieldKey), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The string's pairs with those of "Extended Properties" taken in beside them (the first
// occurrence of a key wins, as when connecting).
TAdoConnectionString Flattened(const TAdoConnectionString& given)
{
    // Pairs written directly in the string are added first and Extended Properties pairs after
    // them, so a key present in both keeps its direct value.
    TAdoConnectionString flat;
    auto add = [&](const QString& key, const QString& value) {
        if (!flat.Contains(key))
            flat.SetValue(key, value);
    };
    for (const auto& [key, value] : given.Pairs())
        if (key.compare(QLatin1String("Extended Properties"), Qt::CaseInsensitive) != 0)
            add(key, value);
    // The Extended Properties value is parsed as a connection string of its own; a missing value
    // gives an empty parse and adds nothing.
    const TAdoConnectionString extended(given.Value(QStringLiteral("Extended Properties")));
    for (const auto& [key, value] : extended.Pairs())
        add(key, value);
    return flat;
}

// Tries the keys in the given order and returns the value of the first one present. It returns an
// empty string when none is present, which leaves the field blank.
QString FirstValue(const TAdoConnectionString& connection, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        if (connection.Contains(QLatin1String(key)))
            return connection.Value(QLatin1String(key));
    return QString();
}

QStringList DataSourceNames()
{
    QStringList names;
    // User and system data sources are merged. A name listed under both roots appears once, with
    // the comparison sensitive to case.
    for (const TOdbcDataSource& source : GetDSNList(kDsnUserRoot | kDsnSystemRoot))
        if (!names.contains(source.Name))
            names << source.Name;
    return names;
}

QComboBox* NewEditableCombo(const QStringList& items, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->addItems(items);
    // Index -1 leaves no item preselected, so the edit text starts empty and any name may be
    // typed.
    combo->setCurrentIndex(-1);
    return combo;
}

} // namespace

TConnStrBuilderForm::TConnStrBuilderForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ConnStrBuilderForm"));
    setWindowTitle(QStringLiteral("接続文字列の作成"));

    DataSourceRadio = new QRadioButton(QStringLiteral("ODBCデータソース"), this);
    DriverRadio = new QRadioButton(QStringLiteral("ODBCドライバ"), this);
    SqliteFileRadio = new QRadioButton(QStringLiteral("SQLiteファイル"), this);
    auto* kinds = new QButtonGroup(this);
    for (QRadioButton* radio : {DataSourceRadio, DriverRadio, SqliteFileRadio}) {
        kinds->addButton(radio);
        // Toggling a radio fires both for the button that is unchecked and for the one that is
        // checked. UpdateEnabling only reads the current state, so running it twice is harmless.
        connect(radio, &QRadioButton::toggled, this, &TConnStrBuilderForm::UpdateEnabling);
    }
    DataSourceCombo = NewEditableCombo(DataSourceNames(), this);
    DriverCombo = NewEditableCombo(OdbcDriverNames(), this);
    SqliteFileEdit = new QLineEdit(this);
    SqliteFileButton = new QPushButton(QStringLiteral("参照..."), this);
    connect(SqliteFileButton, &QPushButton::clicked, this, &TConnStrBuilderForm::SqliteFileButtonClick);

    auto* sourceBox = new QGroupBox(QStringLiteral("接続先"), this);
    auto* sourceGrid = new QGridLayout(sourceBox);
    sourceGrid->addWidget(DataSourceRadio, 0, 0);
    sourceGrid->addWidget(DataSourceCombo, 0, 1, 1, 2);
    sourceGrid->addWidget(DriverRadio, 1, 0);
    sourceGrid->addWidget(DriverCombo, 1, 1, 1, 2);
    sourceGrid->addWidget(SqliteFileRadio, 2, 0);
    sourceGrid->addWidget(SqliteFileEdit, 2, 1);
    sourceGrid->addWidget(SqliteFileButton, 2, 2);
    sourceGrid->setColumnStretch(1, 1);

    UserNameEdit = new QLineEdit(this);
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    SavePasswordCheck = new QCheckBox(QStringLiteral("パスワードを保存する"), this);
    OtherKeysMemo = new QPlainTextEdit(this);
    OtherKeysMemo->setPlaceholderText(QStringLiteral("Servername=127.0.0.1\nDatabase=sales"));
    OtherKeysMemo->setTabChangesFocus(true); // lines of key=value hold no tabs; Tab leaves
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("ユーザー名:"), UserNameEdit);
    form->addRow(QStringLiteral("パスワード:"), PasswordEdit);
    form->addRow(QString(), SavePasswordCheck);
    form->addRow(QStringLiteral("その他の設定 (キー=値):"), OtherKeysMemo);

    TestButton = new QPushButton(QStringLiteral("接続テスト"), this);
    connect(TestButton, &QPushButton::clicked, this, &TConnStrBuilderForm::TestButtonClick);
    StatusLabel = new QLabel(this);
    StatusLabel->setTextFormat(Qt::PlainText);
    StatusLabel->setWordWrap(true);
    StatusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* testRow = new QHBoxLayout;
    testRow->addWidget(TestButton, 0, Qt::AlignTop);
    testRow->addWidget(StatusLabel, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    OkButton = buttons->button(QDialogButtonBox::Ok);
    CancelButton = buttons->button(QDialogButtonBox::Cancel);
    OkButton->setText(QStringLiteral("OK"));
    CancelButton->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sourceBox);
    layout->addLayout(form);
    layout->addLayout(testRow);
    layout->addWidget(buttons);
    resize(520, 460);
    // Must come last: UpdateEnabling, reached through SetSourceKind, dereferences every widget,
    // TestButton included.
    ClearFields();
}

void TConnStrBuilderForm::ClearFields()
{
    SetSourceKind(TSourceKind::DataSource);
    DataSourceCombo->setCurrentIndex(-1);
    DataSourceCombo->setEditText(QString());
    DriverCombo->setCurrentIndex(-1);
    DriverCombo->setEditText(QString());
    SqliteFileEdit->clear();
    UserNameEdit->clear();
    PasswordEdit->clear();
    SavePasswordCheck->setChecked(false);
    OtherKeysMemo->clear();
    StatusLabel->clear();
}

TConnStrBuilderForm::TSourceKind TConnStrBuilderForm::SourceKind() const
{
    if (SqliteFileRadio->isChecked())
        return TSourceKind::SqliteFile;
    return DriverRadio->isChecked() ? TSourceKind::Driver : TSourceKind::DataSource;
}

void TConnStrBuilderForm::SetSourceKind(TSourceKind kind)
{
    (kind == TSourceKind::SqliteFile ? SqliteFileRadio
     : kind == TSourceKind::Driver   ? DriverRadio
                                     : DataSourceRadio)
        ->setChecked(true);
    // Called directly as well as through the toggled signal, because setChecked on a button that
    // is already checked emits no toggled.
    UpdateEnabling();
}

void TConnStrBuilderForm::UpdateEnabling()
{
    const TSourceKind kind = SourceKind();
    DataSourceCombo->setEnabled(kind == TSourceKind::DataSource);
    DriverCombo->setEnabled(kind == TSourceKind::Driver);
    SqliteFileEdit->setEnabled(kind == TSourceKind::SqliteFile);
    SqliteFileButton->setEnabled(kind == TSourceKind::SqliteFile);
    // The test button's state depends only on whether a test runs, not on the chosen kind.
    TestButton->setEnabled(!TestRunning());
}

void TConnStrBuilderForm::SetConnectionString(const QString& connectionString)
{
    // Clearing first means nothing from an earlier string lingers. A blank string then ends here
    // with no message.
    ClearFields();
    if (connectionString.trimmed().isEmpty())
        return;
    TAdoConnectionString given;
    try {
        given = TAdoConnectionString(connectionString);
    } catch (const EAdoError& error) {
        StatusLabel->setText(QStringLiteral("接続文字列を読み取れないため、空の状態で開きました。\n") + error.message());
        return;
    }
    // ProviderKind and PersistSecurityInfo are read from the string as given; the field values
    // come from the flattened pairs.
    const TAdoConnectionString flat = Flattened(given);
    switch (given.ProviderKind()) {
    case TAdoProviderKind::Sqlite:
        SetSourceKind(TSourceKind::SqliteFile);
        SqliteFileEdit->setText(flat.Value(QStringLiteral("Data Source")));
        break;
    case TAdoProviderKind::Odbc:
        // A DRIVER key selects the driver kind. Otherwise the name comes from Data Source, or from
        // DSN when Data Source is absent. For example,
        // "Provider=MSDASQL.1;DSN=sales;UID=sa;Database=x" gives the data-source kind, "sales" in
        // the combo, "sa" as the user, and "Database=x" in the memo.
        if (flat.Contains(QStringLiteral("DRIVER"))) {
            SetSourceKind(TSourceKind::Driver);
            DriverCombo->setEditText(flat.Value(QStringLiteral("DRIVER")));
        } else {
            SetSourceKind(TSourceKind::DataSource);
            DataSourceCombo->setEditText(FirstValue(flat, {"Data Source", "DSN"}));
        }
        break;
    // This branch and the default one return before the user fields are filled. The form keeps the
    // data-source kind set by ClearFields and shows only the reason.
    case TAdoProviderKind::UdlFile:
        StatusLabel->setText(QStringLiteral("UDLファイルを指す接続文字列は作成し直せないため、空の状態で開きました。"));
        return;
    default:
        StatusLabel->setText(QStringLiteral("空の状態で開きました。\n")
                             + AdoUnsupportedProviderMessage(given.ProviderName()));
        return;
    }
    UserNameEdit->setText(FirstValue(flat, {"User ID", "UID"}));
    PasswordEdit->setText(FirstValue(flat, {"Password", "PWD"}));
    SavePasswordCheck->setChecked(given.PersistSecurityInfo());
    QStringList lines;
    // Lines follow the order of the flattened pairs, and keys from Extended Properties come out as
    // plain lines. When the string is built again they are written at the top level.
    for (const auto& [key, value] : flat.Pairs())
        if (!IsFieldKey(key))
            lines << key + u'=' + value;
    OtherKeysMemo->setPlainText(lines.join(u'\n'));
}

QString TConnStrBuilderForm::GetConnectionString() const
{
    TAdoConnectionString built;
    switch (SourceKind()) {
    case TSourceKind::DataSource:
        // Provider is always set before any other key, whatever kind is chosen.
        built.SetValue(QStringLiteral("Provider"), QStringLiteral("MSDASQL.1"));
        built.SetValue(QStringLiteral("Data Source"), DataSourceCombo->currentText().trimmed());
        break;
    case TSourceKind::Driver:
        built.SetValue(QStringLiteral("Provider"), QStringLiteral("MSDASQL.1"));
        built.SetValue(QStringLiteral("DRIVER"), DriverCombo->currentText().trimmed());
        break;
    case TSourceKind::SqliteFile:
        built.SetValue(QStringLiteral("Provider"), QStringLiteral("SQLite"));
        built.SetValue(QStringLiteral("Data Source"), SqliteFileEdit->text().trimmed());
        break;
    }
    // The user and password keys are written only when those fields hold text. The persist key is
    // written only when the box is checked, so unchecking it leaves that key out of the string
    // altogether.
    if (!UserNameEdit->text().isEmpty())
        built.SetValue(QStringLiteral("User ID"), UserNameEdit->text());
    if (!PasswordEdit->text().isEmpty())
        built.SetValue(QStringLiteral("Password"), PasswordEdit->text());
    if (SavePasswordCheck->isChecked())
        built.SetValue(QStringLiteral("Persist Security Info"), QStringLiteral("True"));
    // A line naming a key of the fields above does not override the field.
    for (const QString& line : OtherKeysMemo->toPlainText().split(u'\n')) {
        // indexOf gives -1 for a line without "=", and 0 for a line starting with "="; the "equals
        // <= 0" test skips both. A line such as "  =x" passes that test but trims to an empty key
        // and is skipped too.
        const qsizetype equals = line.indexOf(u'=');
        const QString key = line.left(equals).trimmed();
        if (equals <= 0 || key.isEmpty() || IsFieldKey(key))
            continue;
        // Both key and value are trimmed, so "Database = sales " adds Database with the value
        // "sales".
        built.SetValue(key, line.mid(equals + 1).trimmed());
    }
    return built.ToString();
}

void TConnStrBuilderForm::SqliteFileButtonClick()
{
    // The dialog opens in the folder that holds the current file. With an empty edit, a null
    // folder is passed instead.
    const QString current = SqliteFileEdit->text().trimmed();
    const QString path = Prompter().OpenFileName(
        QStringLiteral("SQLiteファイルを開く"), current.isEmpty() ? QString() : QFileInfo(current).absolutePath(),
        QStringLiteral("SQLiteファイル (*.sqlite *.sqlite3 *.db);;すべてのファイル (*)"));
    // An empty path means the dialog was cancelled, and the form is left unchanged.
    if (path.isEmpty())
        return;
    // Choosing a file also switches the kind to SQLite, even if another kind was selected.
    SetSourceKind(TSourceKind::SqliteFile);
    SqliteFileEdit->setText(path);
}

void TConnStrBuilderForm::TestButtonClick()
{
    if (TestRunning())
        return;
    // The string and the password are copied now, so later edits to the form do not affect a test
    // that is already running.
    const QString connectionString = GetConnectionString();
    const QString password = PasswordEdit->text();
    const int timeout = ApplicationOption.QueryConnTimeout;
    struct TOutcome {
        bool Connected = false;
        QString Message;
    };
    // The outcome object is shared between the worker thread and the finished handler. It stays
    // alive until both have let go of it.
    auto outcome = std::make_shared<TOutcome>();
    // Connecting may wait for a silent server as long as the timeout allows: it runs on a
    // thread of its own so the window stays usable. The thread owns all it uses; closing the
    // window does not wait for it.
    m_test = QThread::create([connectionString, timeout, outcome] {
        try {
            TAdoConnection connection;
            connection.SetConnectionTimeout(timeout);
            connection.SetLoginPrompt(false);
            connection.SetConnectionString(connectionString);
            connection.Open();
            connection.Close();
            outcome->Connected = true;
        } catch (const std::exception& error) {
            outcome->Message = QString::fromUtf8(error.what());
        }
    });
    // deleteLater frees the thread once it has finished, and the QPointer m_test then becomes null
    // by itself.
    connect(m_test, &QThread::finished, m_test, &QObject::deleteLater);
    // With this as the context object, the handler is dropped if the dialog is destroyed before
    // the thread finishes. The handler clears m_test first, so TestRunning is already false when
    // the button is enabled again.
    connect(m_test, &QThread::finished, this, [this, outcome, password] {
        m_test = nullptr;
        QString message = outcome->Message;
        // Every occurrence of the typed password in the error text is replaced by the mask. An
        // empty password is never searched for.
        if (!password.isEmpty())
            message.replace(password, QStringLiteral("********"));
        ShowTestOutcome(outcome->Connected, message);
    });
    StatusLabel->setText(QStringLiteral("接続しています..."));
    TestButton->setEnabled(false);
    m_test->start();
}

void TConnStrBuilderForm::ShowTestOutcome(bool connected, const QString& message)
{
    StatusLabel->setText(connected ? QStringLiteral("接続に成功しました。")
                                   : QStringLiteral("接続に失敗しました。\n") + message);
    // The button is enabled after any outcome, so a failed test can be retried at once.
    TestButton->setEnabled(true);
}
