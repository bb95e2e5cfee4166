#pragma once
#include "documents/ExportWindow.h"
#include "documents/ExportWriters.h"

class QCheckBox;
class QLineEdit;
class TAdoRecordView;

// "SQL出力": writes the rows of a result on screen as INSERT statements into the table typed.
class TSaveToSqlDialog : public TExportWindow {
    Q_OBJECT
public:
    // dbmsName: the target connection's server, for the binary literals and quoted names.
    TSaveToSqlDialog(QWidget* owner, const QString& dbmsName);

    void SetFileName(const QString& name);
    int Execute(TAdoRecordView* dataSet);
    void Bind(TAdoRecordView* dataSet) { m_dataSource = dataSet; }
    TExportOutcome WriteInsertScript(TAdoRecordView* dataSet, bool showProgress);

    void ExecuteBitBtnClick() override;

    QLineEdit* TableNameEdit;
    QCheckBox* WithColumnNameCheckBox;

private:
    TAdoRecordView* m_dataSource = nullptr;
    QString m_dbmsName;
};
