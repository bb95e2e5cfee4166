#pragma once
#include "documents/CsvTableImport.h"
#include "documents/ExportWindow.h"

class QCheckBox;
class QListWidget;
class QTableWidget;
class TAdoConnection;

// "<table> データのインポート": appends the rows of a CSV file to one table of the target
// database. Each column of the table is mapped to a column of the file, to a constant ("$" and
// the text) or to nothing; with no mapping at all the file's columns are taken by position.
class TImportFromCsvForm : public TExportWindow {
    Q_OBJECT
public:
    // connection: the target connection (the data module's result connection); dbmsName: its
    // server, for quoting names.
    TImportFromCsvForm(QWidget* owner, TAdoConnection* connection, const QString& dbmsName);

    // Sets the caption, fills the mapping rows and shows the window modally.
    int Execute(const QString& schema, const QString& table);
    // The caption and mapping rows of Execute without showing the window.
    void Prepare(const QString& schema, const QString& table);

    // One mapping row per column of the table, in the table's order, each value empty.
    void LoadTableColumns(const QString& schema, const QString& table);
    // The file's column names into CsvListBox; a missing file changes nothing.
    void LoadCsvColumns(const QString& fileName);
    void AttachColumn();
    void DetachColumn();
    TCsvImportOutcome ImportCsv(const QString& schema, const QString& table, bool deleteRows, bool ignoreErrors,
                                bool firstLineAsSchema, const std::optional<TCsvMapping>& mapping,
                                const QString& fileName);
    // The rows of MappingList as name/value pairs.
    TCsvMapping MappingRows() const;

    void ExecuteBitBtnClick() override;

    QPushButton* GetColumnsButton;
    QTableWidget* MappingList;
    QListWidget* CsvListBox;
    QPushButton* AttachButton;
    QPushButton* DetachButton;
    QCheckBox* FirstLineAsSchemaCheckBox;
    QCheckBox* IgnoreErrorsCheckBox;
    QCheckBox* DeleteRowsCheckBox;

private:
    TAdoConnection* m_connection;
    QString m_dbmsName;
    QString m_schema;
    QString m_table;
};
