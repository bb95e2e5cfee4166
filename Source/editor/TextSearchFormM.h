#pragma once
// The text search in files ("テキストファイル検索"): files under one or more folders chosen by
// name, attributes, size and date, listed when their text holds a phrase (plain or a regular
// expression). A double click opens a hit in a query tab and finds the phrase there. Created
// once at program start and kept until the end; closing only hides it.
#include "core/BaseFormM.h"

#include <QElapsedTimer>
#include <QWidget>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QTimeEdit;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TFindFile;
class TTextSearchRows;
class TTextSearchWorkers;

class TTextSearchForm : public QWidget, public TBaseForm {
    Q_OBJECT
public:
    explicit TTextSearchForm(QWidget* parent = nullptr);
    ~TTextSearchForm() override;

    // Page "検索条件".
    QLineEdit* Filename = nullptr;
    QLineEdit* Phrase = nullptr;
    QCheckBox* IgnoreCase = nullptr;
    QCheckBox* WithRegExp = nullptr;
    QCheckBox* WholeWord = nullptr;  // hidden, never read
    QLineEdit* Location = nullptr;
    QCheckBox* Subfolders = nullptr;
    QCheckBox* Threaded = nullptr;
    QPushButton* BrowseButton = nullptr;
    // Page "日付": item 0 作成日, 1 更新日, 2 アクセス日.
    QGroupBox* DateRangeChoice = nullptr;
    QButtonGroup* DateRangeButtons = nullptr;
    QCheckBox* AD = nullptr;
    QDateEdit* AfterDate = nullptr;
    QTimeEdit* AfterTime = nullptr;
    QCheckBox* BD = nullptr;
    QDateEdit* BeforeDate = nullptr;
    QTimeEdit* BeforeTime = nullptr;
    // Page "詳細".
    QCheckBox* Archive = nullptr;
    QCheckBox* Readonly = nullptr;
    QCheckBox* System = nullptr;
    QCheckBox* Hidden = nullptr;
    QCheckBox* Directory = nullptr;
    QCheckBox* ExactAttr = nullptr;
    QSpinBox* SizeAtLeast = nullptr;  // "KB以上"
    QSpinBox* SizeAtMost = nullptr;   // "KB以下"

    QTabWidget* PageControl = nullptr;
    QPushButton* FindButton = nullptr;
    QPushButton* StopButton = nullptr;
    QProgressBar* BusyBar = nullptr;  // moves while a search runs
    QTreeWidget* FoundFiles = nullptr;
    QStatusBar* StatusBar = nullptr;
    TFindFile* FindFile = nullptr;

    void FindButtonClick();
    void StopButtonClick();
    void BrowseButtonClick();
    void ADClick();
    void BDClick();
    void FoundFilesColumnClick(int column);
    // Negative, 0 or positive as item1 sorts before, with or after item2 by the sort column.
    int FoundFilesCompare(const QTreeWidgetItem* item1, const QTreeWidgetItem* item2) const;
    void FoundFilesDblClick();
    bool Searching() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCloseQuery();
    void FindFileSearchBegin();
    void FindFileSearchAbort();
    void FindFileSearchFinish();
    // Moves the rows found since the last call into the list and shows the folder being
    // searched (UI thread, at most every 50 ms while a search runs).
    void ShowProgress();
    void ShowStatus(const QString& text);
    void SortFoundFiles();

    std::shared_ptr<TTextSearchRows> m_rows;
    // The threads testing the files of the last threaded search, joined when the window goes.
    std::shared_ptr<TTextSearchWorkers> m_workers;
    QTimer* m_progressTimer = nullptr;
    QElapsedTimer m_start;
    int m_sortColumn = -1;
    bool m_descending = false;
};

// The window while it exists (null otherwise).
extern TTextSearchForm* TextSearchForm;
