#pragma once
#include "documents/ExportWindow.h"
#include "documents/ExportWriters.h"

class TAdoRecordView;
class TCsvOptionsGroup;

// "CSV出力": writes the rows of a result on screen (the result pane's rows: filtered, edited,
// as shown) as CSV.
class TSaveToCsvDialog : public TExportWindow {
    Q_OBJECT
public:
    explicit TSaveToCsvDialog(QWidget* owner);

    void SetFileName(const QString& name);
    // Binds the rows and shows the window modally.
    int Execute(TAdoRecordView* dataSet);
    void Bind(TAdoRecordView* dataSet) { m_dataSource = dataSet; }
    // Writes the file named in FileNameEdit from the rows.
    TExportOutcome WriteCsv(TAdoRecordView* dataSet, bool showProgress);

    void ExecuteBitBtnClick() override;

    TCsvOptionsGroup* Options;

private:
    TAdoRecordView* m_dataSource = nullptr;
};
