#pragma once
#include "platform/odbcinst/OdbcDataSources.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

// The ODBC data-source editor ("ODBCアドミニストレータ"): the user's and the system's data
// sources in two pages, each with its driver; add, edit and remove them.
class TOdbcAdminForm : public QDialog {
    Q_OBJECT
public:
    explicit TOdbcAdminForm(QWidget* parent = nullptr);

    TOdbcDsnScope CurrentScope() const;
    // Fills both lists from the configuration files.
    void RefreshLists();
    QTreeWidget* DsnList(TOdbcDsnScope scope) const;
    // The selected data source of the current page, empty when none.
    QString SelectedName() const;

    void AddButtonClick();
    void EditButtonClick();
    void RemoveButtonClick();

    QTabWidget* ScopePages = nullptr;
    QTreeWidget* UserDsnList = nullptr;
    QTreeWidget* SystemDsnList = nullptr;
    QPushButton* AddButton = nullptr;
    QPushButton* EditButton = nullptr;
    QPushButton* RemoveButton = nullptr;
    QPushButton* CloseButton = nullptr;

private:
    // Edits name, driver and attributes; writes the data source on OK.
    void EditDataSource(const QString& name);
};

// The editor of one data source: its name, its driver, and its other settings as
// "key=value" lines.
class TOdbcDsnEditForm : public QDialog {
    Q_OBJECT
public:
    explicit TOdbcDsnEditForm(QWidget* parent = nullptr);

    void SetDataSource(const QString& name, const QString& driver, const TOdbcAttributes& attributes);
    QString Name() const;
    QString Driver() const;
    // The "key=value" lines; lines without "=" are left out.
    TOdbcAttributes Attributes() const;

    QLineEdit* NameEdit = nullptr;
    QComboBox* DriverCombo = nullptr;
    QPlainTextEdit* AttributesMemo = nullptr;
};
