/*
 * Runs the connect dialog, which has two tabs: one lists the saved connections of MainData's
 * connection query in a grid, through a record view and a list model, and the other lists the ODBC
 * data sources of the user's and the system's files. Showing the dialog reopens the query and
 * binds the record view to it; hiding it unbinds the view and closes the query. Moving the grid's
 * current row copies that row's string into SelectedConnectionString, which GetConnectionString
 * returns on the first tab; on the second tab it builds a string from the chosen data source. Add
 * and Edit fill the shared editor dialog, check its result and write one record, then reopen the
 * query and reselect that record by its rowid. Connect closes the dialog with OK only when
 * GetConnectionString is not empty.
 */
#include "explorers/DatabaseConnFormM.h"

#include "Common/VgError.h"
#include "core/MainDataM.h"
#include "core/Prompter.h"
#include "explorers/ConnStrEditFormM.h"
#include "explorers/ConnectionListModel.h"
#include "explorers/DSNFuncs.h"
#include "explorers/OdbcAdminFormM.h"
#include "platform/ado/AdoConnectionString.h"
#include "platform/ado/AdoRecordView.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

// Set by the constructor; the destructor clears it only while it still points at that dialog, so
// destroying an older dialog leaves a newer one registered.
TDatabaseConnForm* DatabaseConnForm = nullptr;

namespace {

// Pairs a root bit for GetDSNList with the text shown in the list's type column; TypeText is UTF-8
// and is converted with fromUtf8 when shown.
struct TDsnGroup {
    quint8 Root;
    const char* TypeText;
};

// The user's data sources come first, each group in its own order.
const TDsnGroup kDsnGroups[] = {
    {kDsnUserRoot, "ユーザー"},
    {kDsnSystemRoot, "システム"},
};

// Lays the buttons out left to right, with a trailing stretch that keeps them at the left edge;
// the caller adds the returned layout to a page layout, which takes it over.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    for (QPushButton* button : buttons)
        row->addWidget(button);
    row->addStretch();
    return row;
}

} // namespace

// The grid gets no rows here, because ConnectionSource has no data set until FormShow binds one.
TDatabaseConnForm::TDatabaseConnForm(QWidget* parent) : QDialog(parent)
{
    DatabaseConnForm = this;
    setObjectName(QStringLiteral("DatabaseConnForm"));
    setWindowTitle(QStringLiteral("データベース接続"));
    // One editor dialog is made here and reused by both Add and Edit.
    ConnStrEditForm = new TConnStrEditForm(this);

    ConnectionSource = new TAdoRecordView(this);
    ConnectionModel = new TConnectionListModel(ConnectionSource, this);
    OleDBGridPro = new QTableView(this);
    OleDBGridPro->setModel(ConnectionModel);
    // The grid is read-only; names and strings change only through the editor dialog.
    OleDBGridPro->setEditTriggers(QAbstractItemView::NoEditTriggers);
    OleDBGridPro->setSelectionBehavior(QAbstractItemView::SelectRows);
    OleDBGridPro->setSelectionMode(QAbstractItemView::SingleSelection);
    OleDBGridPro->setShowGrid(false);
    OleDBGridPro->setWordWrap(false);
    OleDBGridPro->verticalHeader()->hide();
    OleDBGridPro->horizontalHeader()->setSectionsMovable(false);
    OleDBGridPro->horizontalHeader()->setStretchLastSection(true);
    OleDBGridPro->setColumnWidth(0, 150);
    OleDBGridPro->setColumnWidth(1, 300);
    AddButton = new QPushButton(QStringLiteral("新規追加"), this);
    EditButton = new QPushButton(QStringLiteral("編集"), this);
    DeleteButton = new QPushButton(QStringLiteral("削除"), this);
    auto* oleDbPage = new QWidget(this);
    auto* oleDbLayout = new QVBoxLayout(oleDbPage);
    oleDbLayout->addWidget(OleDBGridPro);
    oleDbLayout->addLayout(ButtonRow({AddButton, EditButton, DeleteButton}));

    ODBCListView = new QTreeWidget(this);
    ODBCListView->setHeaderLabels({QStringLiteral("データソース名"), QStringLiteral("ドライバ"), QStringLiteral("タイプ")});
    ODBCListView->setRootIsDecorated(false);
    ODBCListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ODBCListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ODBCListView->setColumnWidth(0, 150);
    ODBCListView->setColumnWidth(1, 200);
    ODBCListView->setColumnWidth(2, 100);
    OdbcAdminButton = new QPushButton(QStringLiteral("ODBCアドミニストレータ..."), this);
    RefreshButton = new QPushButton(QStringLiteral("最新に更新"), this);
    auto* odbcPage = new QWidget(this);
    auto* odbcLayout = new QVBoxLayout(odbcPage);
    odbcLayout->addWidget(ODBCListView);
    odbcLayout->addLayout(ButtonRow({OdbcAdminButton, RefreshButton}));

    ConnectionPages = new QTabWidget(this);
    ConnectionPages->addTab(oleDbPage, QStringLiteral("OleDB接続"));
    ConnectionPages->addTab(odbcPage, QStringLiteral("ODBC接続"));

    ConnectButton = new QPushButton(QStringLiteral("接続"), this);
    ConnectButton->setDefault(true);
    CloseButton = new QPushButton(QStringLiteral("閉じる"), this);
    auto* footer = new QHBoxLayout;
    footer->addStretch();
    footer->addWidget(ConnectButton);
    footer->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ConnectionPages);
    layout->addLayout(footer);
    resize(520, 380);

    // This must come after setModel, because the grid's selection model is created there. The
    // connection keeps SelectedConnectionString in step with the grid's current row.
    connect(OleDBGridPro->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TDatabaseConnForm::OleDBGridProSelectionChange);
    // A double click on either list does the same as the connect button, including its message
    // when nothing is chosen.
    connect(OleDBGridPro, &QTableView::doubleClicked, this, &TDatabaseConnForm::ConnectButtonClick);
    connect(ODBCListView, &QTreeWidget::itemDoubleClicked, this, &TDatabaseConnForm::ConnectButtonClick);
    connect(AddButton, &QPushButton::clicked, this, &TDatabaseConnForm::AddButtonClick);
    connect(EditButton, &QPushButton::clicked, this, &TDatabaseConnForm::EditButtonClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TDatabaseConnForm::DeleteButtonClick);
    connect(OdbcAdminButton, &QPushButton::clicked, this, &TDatabaseConnForm::OdbcAdminButtonClick);
    connect(RefreshButton, &QPushButton::clicked, this, &TDatabaseConnForm::RefreshButtonClick);
    connect(ConnectButton, &QPushButton::clicked, this, &TDatabaseConnForm::ConnectButtonClick);
    // Closing only rejects the dialog; saved-connection changes were already written when they
    // were made.
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
}

TDatabaseConnForm::~TDatabaseConnForm()
{
    // The record view lets go of MainData's query before the view is destroyed with the dialog.
    ConnectionSource->SetDataSet(nullptr);
    if (DatabaseConnForm == this)
        DatabaseConnForm = nullptr;
}

void TDatabaseConnForm::showEvent(QShowEvent* event)
{
    // The base handler runs first on show, and FormHide runs before the base handler on hide, so
    // the query is open only while the dialog is visible.
    QDialog::showEvent(event);
    FormShow();
}

void TDatabaseConnForm::hideEvent(QHideEvent* event)
{
    FormHide();
    QDialog::hideEvent(event);
}

void TDatabaseConnForm::FormShow()
{
    // Read afresh: another window may have changed the rows since the query last ran.
    TAdoDataSet* query = MainData->ConnectionQuery();
    query->Close();
    query->Open();
    // The view is bound only after Open, so the model reads the fresh rows.
    ConnectionSource->SetDataSet(query);
    // The first entry counts as chosen until the user picks another.
    SelectRow(0);
    LoadDSNList();
}

void TDatabaseConnForm::FormHide()
{
    // The view is unbound before the query closes, so the model stops reading before its rows go
    // away.
    ConnectionSource->SetDataSet(nullptr);
    MainData->ConnectionQuery()->Close();
}

QString TDatabaseConnForm::GetConnectionString() const
{
    // Index 0 is the saved-connections page, the first tab added in the constructor.
    if (ConnectionPages->currentIndex() == 0)
        return SelectedConnectionString;
    QTreeWidgetItem* item = ODBCListView->currentItem();
    if (!item)
        return QString();
    // The name is one value, whatever it holds.
    TAdoConnectionString connection;
    // MSDASQL is the OLE DB provider for ODBC drivers; the data source name is taken from column 0
    // of the chosen item.
    connection.SetValue(QStringLiteral("Provider"), QStringLiteral("MSDASQL.1"));
    connection.SetValue(QStringLiteral("Data Source"), item->text(0));
    return connection.ToString();
}

void TDatabaseConnForm::LoadDSNList()
{
    // Every refresh rebuilds the list from the files, so entries that were removed outside the
    // dialog go away.
    ODBCListView->clear();
    // Groups follow kDsnGroups, user first; GetDSNList sorts only within each group. A name
    // defined in both files shows twice, with different type texts.
    for (const TDsnGroup& group : kDsnGroups) {
        for (const TOdbcDataSource& source : GetDSNList(group.Root))
            new QTreeWidgetItem(ODBCListView, {source.Name, source.Driver, QString::fromUtf8(group.TypeText)});
    }
}

int TDatabaseConnForm::CurrentRow() const
{
    const QModelIndex current = OleDBGridPro->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// An out-of-range row, including -1 or any row of an empty model, leaves no current row and an
// empty SelectedConnectionString.
void TDatabaseConnForm::SelectRow(int row)
{
    if (row < 0 || row >= ConnectionModel->rowCount()) {
        OleDBGridPro->setCurrentIndex(QModelIndex());
        SelectedConnectionString.clear();
        return;
    }
    OleDBGridPro->setCurrentIndex(ConnectionModel->index(row, 0));
    OleDBGridPro->selectRow(row);
    // This direct call covers a row that was already current, for which currentRowChanged does not
    // fire; when the signal did fire, the handler simply runs twice with the same result.
    OleDBGridProSelectionChange();
}

void TDatabaseConnForm::OleDBGridProSelectionChange()
{
    // Reads the grid's current index instead of the signal's arguments, so SelectRow can also call
    // it directly.
    const int row = CurrentRow();
    if (row < 0)
        return;
    // Moving the record view's current record here keeps Edit and Delete on the row the user sees.
    ConnectionSource->SetCurrentRow(row);
    SelectedConnectionString = ConnectionModel->ConnectionString(row);
}

bool TDatabaseConnForm::NameExists(const QString& name) const
{
    // A linear scan; a name that differs only in letter case counts as taken.
    for (int row = 0; row < ConnectionModel->rowCount(); ++row)
        if (ConnectionModel->ConnectionName(row).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString TDatabaseConnForm::ProposeConnectionName() const
{
    const int kLastNumber = 100;
    QString name;
    // Example: with "新規接続1" and "新規接続2" taken, i reaches 3 and the loop breaks on "新規接続3". If all
    // 100 are taken, the loop ends holding "新規接続100".
    for (int i = 1; i <= kLastNumber; ++i) {
        name = QStringLiteral("新規接続%1").arg(i);
        if (!NameExists(name))
            break;
    }
    return name;
}

int TDatabaseConnForm::FieldIndex(const char* name) const
{
    // Columns are matched by name, ignoring letter case. A missing column throws before any value
    // is written, so no field is ever set through a wrong index.
    for (int column = 0; column < ConnectionSource->FieldCount(); ++column)
        if (ConnectionSource->FieldDef(column).Name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return column;
    throw EVgError(QStringLiteral("接続の一覧に列 %1 がありません。").arg(QLatin1String(name)));
}

qint64 TDatabaseConnForm::RowIdOf(int row) const
{
    // A negative row gives -1 without touching the record view.
    return row < 0 ? -1 : ConnectionSource->Value(row, FieldIndex("rowid")).toLongLong();
}

void TDatabaseConnForm::ReloadAndSelect(qint64 rowId)
{
    TAdoDataSet* query = MainData->ConnectionQuery();
    // The view is unbound around Close and Open, as in FormHide and FormShow, so the model never
    // reads the query while it is closed.
    ConnectionSource->SetDataSet(nullptr);
    query->Close();
    query->Open();
    ConnectionSource->SetDataSet(query);
    int found = -1;
    // The record is found by rowid because its row number before the reload need not hold after
    // it. If no row matches, SelectRow(-1) clears the selection and the string.
    for (int row = 0; row < ConnectionModel->rowCount() && found < 0; ++row)
        if (RowIdOf(row) == rowId)
            found = row;
    SelectRow(found);
}

void TDatabaseConnForm::StoreEditorEntry(bool adding)
{
    const QString name = ConnStrEditForm->GetConnectionName();
    const QString connectionString = ConnStrEditForm->GetConnectionString();
    // Every check runs before Insert or Edit, so a rejected name or string leaves the record view
    // untouched.
    const QString problem = ConnectionNameProblem(name);
    if (!problem.isEmpty())
        throw EVgError(problem);
    // The duplicate check applies only when adding; an edited entry may keep its own name.
    if (adding && NameExists(name))
        throw EVgError(QStringLiteral("この接続名はすでに使用されています。"));
    // Only what may be kept reaches the file; a malformed string fails here, before any row.
    const QString stored = TAdoConnectionString(connectionString).StoredForm();
    if (adding)
        ConnectionSource->Insert();
    else
        ConnectionSource->Edit();
    try {
        ConnectionSource->SetFieldValue(FieldIndex("ConnectionName"), name);
        ConnectionSource->SetFieldValue(FieldIndex("ConnectionString"), stored);
        ConnectionSource->Post();
    } catch (...) {
        ConnectionSource->Cancel();
        throw;
    }
    // The rowid is read from the posted record before the reload replaces the rows.
    ReloadAndSelect(RowIdOf(int(ConnectionSource->CurrentRow())));
    // The string as typed, password included, is what a connect from here uses; the file
    // holds the stored form.
    SelectedConnectionString = connectionString;
}

void TDatabaseConnForm::AddButtonClick()
{
    // A new entry starts with the first free proposed name and an empty string; cancelling the
    // editor changes nothing.
    ConnStrEditForm->SetConnectionName(ProposeConnectionName());
    ConnStrEditForm->SetConnectionString(QString());
    if (ConnStrEditForm->exec() != QDialog::Accepted)
        return;
    StoreEditorEntry(true);
}

void TDatabaseConnForm::EditButtonClick()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    ConnStrEditForm->SetConnectionName(ConnectionModel->ConnectionName(row));
    ConnStrEditForm->SetConnectionString(ConnectionModel->ConnectionString(row));
    if (ConnStrEditForm->exec() != QDialog::Accepted)
        return;
    ConnectionSource->SetCurrentRow(row);
    StoreEditorEntry(false);
}

void TDatabaseConnForm::DeleteButtonClick()
{
    const int row = CurrentRow();
    // Without a current row, or when the user cancels the confirmation, nothing is deleted.
    if (row < 0 || !ConfirmOkCancel(QStringLiteral("削除します。よろしいですか？")))
        return;
    ConnectionSource->SetCurrentRow(row);
    ConnectionSource->Delete();
    // Example: with 3 rows, deleting row 2 leaves 2 rows and selects qMin(2, 1) = 1, the new last
    // row. Deleting the only row gives qMin(0, -1) = -1, which clears the selection.
    SelectRow(qMin(row, ConnectionModel->rowCount() - 1));
}

void TDatabaseConnForm::OdbcAdminButtonClick()
{
    // The administrator runs modally; once it closes, the list is read again to show any sources
    // it added or removed.
    TOdbcAdminForm administrator(this);
    administrator.exec();
    LoadDSNList();
}

void TDatabaseConnForm::RefreshButtonClick()
{
    LoadDSNList();
}

void TDatabaseConnForm::ConnectButtonClick()
{
    // On the first tab this is SelectedConnectionString; on the second it is empty when no item is
    // current. In either case the dialog stays open with a message.
    if (GetConnectionString().isEmpty()) {
        ShowInfoMessage(QStringLiteral("接続先を選択してください。"));
        return;
    }
    accept();
}
