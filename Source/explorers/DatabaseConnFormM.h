#pragma once
#include <QDialog>
#include <QString>

class QModelIndex;
class QPushButton;
class QTabWidget;
class QTableView;
class QTreeWidget;
class TAdoRecordView;
class TConnStrEditForm;
class TConnectionListModel;

// The connect dialog ("データベース接続"): the saved connections of the system database
// (page "OleDB接続": add, edit, delete) and the ODBC data sources of the user's and the
// system's files (page "ODBC接続"). "接続" closes it with OK once something is chosen;
// GetConnectionString then gives the choice. Changes to the saved connections are written at
// once and stay when the dialog is cancelled.
//
// A saved string keeps its password only when it says "Persist Security Info=True"; the grid
// and the editor show it masked. A string typed or built with a password in this use of the
// dialog still carries it to the connect that follows.
class TDatabaseConnForm : public QDialog {
    Q_OBJECT
public:
    explicit TDatabaseConnForm(QWidget* parent = nullptr);
    ~TDatabaseConnForm() override;

    // The chosen connection: on the first page SelectedConnectionString; on the second the
    // selected data source as an ODBC connection string. Empty when nothing is chosen.
    QString GetConnectionString() const;
    void LoadDSNList();

    void FormShow();
    void FormHide();
    void OleDBGridProSelectionChange();
    void AddButtonClick();
    void EditButtonClick();
    void DeleteButtonClick();
    void OdbcAdminButtonClick();
    void RefreshButtonClick();
    // "接続" (and a double click): OK, once a connection or data source is chosen.
    void ConnectButtonClick();

    // The first free name "新規接続1" .. "新規接続100" (letter case ignored); the last when all
    // are taken.
    QString ProposeConnectionName() const;
    // The saved connection's row in the grid, -1 when none is current.
    int CurrentRow() const;
    void SelectRow(int row);

    // The string of the entry last selected, added or edited.
    QString SelectedConnectionString;
    TConnStrEditForm* ConnStrEditForm = nullptr;

    QTabWidget* ConnectionPages = nullptr;
    QTableView* OleDBGridPro = nullptr;
    TAdoRecordView* ConnectionSource = nullptr;
    TConnectionListModel* ConnectionModel = nullptr;
    QPushButton* AddButton = nullptr;
    QPushButton* EditButton = nullptr;
    QPushButton* DeleteButton = nullptr;
    QTreeWidget* ODBCListView = nullptr;
    QPushButton* OdbcAdminButton = nullptr;
    QPushButton* RefreshButton = nullptr;
    QPushButton* ConnectButton = nullptr;
    QPushButton* CloseButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool NameExists(const QString& name) const;
    // Writes the editor's name and string into the current record (a new one when adding),
    // storing only what may be stored; the record is dropped again on any failure.
    void StoreEditorEntry(bool adding);
    // The query read again, with the record of that rowid current.
    void ReloadAndSelect(qint64 rowId);
    qint64 RowIdOf(int row) const;
    int FieldIndex(const char* name) const;
};

// The dialog while it exists (null otherwise).
extern TDatabaseConnForm* DatabaseConnForm;
