#pragma once
#include <QPointer>
#include <QProgressDialog>
#include <QString>

class QWidget;

// The progress dialog of an export or import with its cancel button ("エクスポート実行中..."),
// and the pace of its row loop: the cancel flag is read before every row, while the dialog is
// updated and window events run only every 30 ms (a modal progress dialog processes events on
// every update, which would cost more than the rows). The last position shown is exact.
class TExportProgress {
public:
    // rowsPerStep: the position goes up by one for that many rows (10 for results, 1 for
    // tables). A negative total shows a busy bar instead of a position.
    // rowText: the label, with "%d" for the rows done.
    TExportProgress(QWidget* owner, const QString& caption, qint64 totalRows, int rowsPerStep,
                    const QString& rowText = QStringLiteral("%d行目を出力中..."));
    ~TExportProgress();

    // Before each row (done: the rows written so far); true when the user cancelled.
    bool BeforeRow(qint64 done);
    // The exact final position, then the dialog goes.
    void Finish(qint64 done);
    bool Cancelled() const;
    // The total, once it is known (a busy bar until then).
    void SetTotalRows(qint64 totalRows);
    QProgressDialog* Dialog() const { return m_dialog; }

private:
    void Show(qint64 done);

    QPointer<QProgressDialog> m_dialog;
    int m_rowsPerStep;
    QString m_rowText;
    qint64 m_lastUpdateMs = 0; // of CoarseMilliseconds
};
