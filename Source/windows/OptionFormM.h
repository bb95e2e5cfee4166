#pragma once
#include <QDialog>
#include <QString>
#include <QTreeWidgetItem>
#include <functional>
#include <vector>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TMainForm;
class TResultGrid;

// What a node of the shortcut tree holds: a category (kind 0, name empty, text the category) or
// an action (kind 1) with the text forms of its shortcut and of its alternative shortcuts, one
// per line.
struct TCommandTreeData {
    QString Name;
    QString Text;
    QString ShortCutText;
    QString SubShortCutText;
    quint8 Kind = 0;
};

// A node of the shortcut tree; an action shows its caption, two blanks and its shortcut.
class TCommandTreeNode : public QTreeWidgetItem {
public:
    explicit TCommandTreeNode(const TCommandTreeData& data) : Data(data) {}
    QVariant data(int column, int role) const override;

    TCommandTreeData Data;
};

// "オプション設定": the settings of every page, the main window's shortcuts, the keyword and
// template lists of the system database, the project-file association, the run log and the file
// comparison program. Made, shown modally and freed per use.
//
// Settings and shortcuts change only with "設定"; the keyword and template rows are written to
// the system database as they are edited, whichever button closes the dialog. A row the database
// refuses keeps the dialog open on its page, the row still being edited.
//
// The setting controls are named after their key and kind ("StartShowSplashCheckBox",
// "QueryTimeoutEdit", "EditTabCharCountUpDown", "EditReserveFGColorButton" ...).
class TOptionForm : public QDialog {
    Q_OBJECT
public:
    explicit TOptionForm(TMainForm& mainForm);
    ~TOptionForm() override;

    // The pages, in order.
    enum TPage { pgGeneral, pgQuery, pgEditor1, pgEditor2, pgResult, pgExplorers, pgShortCuts, pgKeywords,
                 pgTemplates, pgOther };

    QTabWidget* PageControl = nullptr;
    QPushButton* ApplyBitBtn = nullptr;
    QPushButton* CloseBitBtn = nullptr;

    // Shortcut page.
    QTreeWidget* ShortCutTree = nullptr;
    QLineEdit* MainHotKey = nullptr;
    QLineEdit* SubHotKey = nullptr;
    QPushButton* AddShortCutButton = nullptr;
    QPushButton* DelShortCutButton = nullptr;
    QListWidget* SubHotKeyListBox = nullptr;

    // Keyword and template pages.
    TResultGrid* KeywordGrid = nullptr;
    TResultGrid* TemplateGrid = nullptr;
    QPlainTextEdit* TemplateMemo = nullptr;
    QPushButton* KeyAddBitBtn = nullptr;
    QPushButton* KeyDelBitBtn = nullptr;
    QPushButton* TmpAddBitBtn = nullptr;
    QPushButton* TmpDelBitBtn = nullptr;

    // Showing and closing.
    void FormShow();
    // Reloads every setting from the storage, then puts the values into the controls.
    void LoadControls();
    // Copies the controls into the settings and writes all settings to the storage.
    void StoreControls();
    void ApplyBitBtnClick();
    void CloseBitBtnClick();
    void FormHide();

    // Pickers and the association.
    void DefaultProjectPathButtonClick();
    void LogFileNameButtonClick();
    void ToolDiffCommandStrEditButtonClick();
    void RegFileExtBitBtnClick();
    void UnRegFileExtBitBtnClick();

    // Keywords and templates (OptionFormLibrary.cpp).
    void KeyAddBitBtnClick();
    void KeyDelBitBtnClick();
    void TmpAddBitBtnClick();
    void TmpDelBitBtnClick();
    // Posts a pending keyword or template edit; false, after the message and with the dialog on
    // that page, when the database refuses it.
    bool PostPendingEdits();

    // Shortcuts (OptionFormShortCuts.cpp).
    void BuildShortCutTree();
    QTreeWidgetItem* FindCategoryNode(const QString& category) const;
    void ShortCutTreeFocusChanging(QTreeWidgetItem* node);
    void ShortCutTreeFocusChanged(QTreeWidgetItem* node);
    void AddShortCutButtonClick();
    void DelShortCutButtonClick();
    void MainHotKeyClickBtn();
    void SubHotKeyClickBtn();
    // Gives the main window's actions the keys of the tree.
    void ApplyShortCuts();
    void PageControlChanging(int leavingPage);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class TOptionPageBuilder;

    void CreatePages();
    QWidget* CreateShortCutPage();
    QWidget* CreateKeywordPage();
    QWidget* CreateTemplatePage();
    void OpenLibraries();
    void CloseLibraries();
    void LoadTemplateMemo();
    void TemplateMemoChange();
    void SelectFirstShortCutNode();

    struct TBinding {
        std::function<void()> Load;
        std::function<void()> Store;
    };
    std::vector<TBinding> m_bindings;
    TMainForm& m_mainForm;
    int m_currentPage = 0;
    bool m_loadingMemo = false;
};

// The options dialog while it exists.
extern TOptionForm* OptionForm;
