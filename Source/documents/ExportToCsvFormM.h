#pragma once
#include "documents/ExportWindow.h"
#include "documents/ExportWriters.h"

class QLineEdit;
class TAdoConnection;
class TCsvOptionsGroup;

// "<table> データのエクスポート": writes a whole table or view of the target database as CSV,
// optionally narrowed by a WHERE condition typed as it is, read through a forward-only cursor so
// that a table of any size is written in little memory.
class TExportToCsvForm : public TExportWindow {
    Q_OBJECT
public:
    // connection: the target connection (the data module's result connection); dbmsName: its
    // server, for quoting the table's name.
    TExportToCsvForm(QWidget* owner, TAdoConnection* connection, const QString& dbmsName);

    // Proposes the file name, sets the caption and shows the window modally.
    int Execute(const QString& schema, const QString& table);
    // The proposal and caption of Execute without showing the window.
    void Prepare(const QString& schema, const QString& table);
    TExportOutcome ExportTable(const QString& schema, const QString& table, bool showProgress);

    void ExecuteBitBtnClick() override;

    QLineEdit* FilterEdit;
    TCsvOptionsGroup* Options;

private:
    qint64 CountRows(const QString& from) const;

    TAdoConnection* m_connection;
    QString m_dbmsName;
    QString m_schema;
    QString m_table;
};
