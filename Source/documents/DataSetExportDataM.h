#pragma once
#include <QObject>
#include <QString>

class TAdoRecordView;

// Puts the rows of a result into a new Excel workbook (.xlsx), saves it under the given name,
// replacing a file of that name without a question, and opens it in the desktop's spreadsheet
// program; where no program is registered for workbooks, a message says where it was saved. No
// dialog, question or progress: the caller shows the wait cursor. One instance lives for the
// program's life.
class TDataSetExportData : public QObject {
    Q_OBJECT
public:
    explicit TDataSetExportData(QObject* owner = nullptr);

    // Every row the grid shows, from the first, whatever row is current. An empty FileName
    // writes "Result.xlsx" in a private temporary folder (sheet "Result"). Raises EVgError
    // naming the file; nothing is opened after a failure.
    void ExportToExcel(const QString& FileName, TAdoRecordView* DataSet);
    // The same for a result whose filter is in force: only the rows that pass it.
    void ExportFilteredToExcel(const QString& FileName, TAdoRecordView* DataSet);
};

// The program's one instance (set while it exists).
extern TDataSetExportData* DataSetExportData;
