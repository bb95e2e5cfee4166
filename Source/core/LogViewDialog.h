#pragma once
#include "core/LogFile.h"

#include <QDialog>

class QTreeWidget;

// The run log's viewer: one row per record with its time, title and text, newest last.
class TLogViewDialog : public QDialog {
    Q_OBJECT
public:
    TLogViewDialog(const QList<TLogRecord>& records, QWidget* parent = nullptr);
    QTreeWidget* RecordList() const { return m_list; }

private:
    QTreeWidget* m_list;
};
