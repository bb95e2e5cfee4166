// The options dialog: settings in and out of the storage with their conversions, the shortcut
// page, the keyword and template rows of the system database, the pickers and the association.
#include "MainFormTestKit.h"

#include "ModalDriver.h"
#include "Common/TextFileEncoding.h"
#include "core/ColorButton.h"
#include "core/ShortCutText.h"
#include "core/ValComboBox.h"
#include "platform/ado/AdoRecordView.h"
#include "platform/grid/ResultGrid.h"
#include "windows/HotKeyFormM.h"
#include "windows/OptionFormM.h"
#include "windows/WorkSpacePageControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

using namespace MainFormTestKit;

namespace {

class OptionFormTest : public MainFormFixture {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        // The dialog starts from the stored settings: store the fixture's.
        ApplicationOption.SaveToRegistry(QString::fromLatin1(TApplicationOption::ProductKey));
    }
    void TearDown() override
    {
        // The dialog is built on the main window, so it is destroyed here before the base
        // fixture's teardown runs.
        dialog.reset();
        MainFormFixture::TearDown();
    }
    // Assigning a new dialog destroys any earlier one, so a test can call this twice and each time
    // get a dialog freshly loaded from storage; processEvents lets the work queued by show run
    // before the test touches controls.
    TOptionForm* Open()
    {
        dialog = std::make_unique<TOptionForm>(*form);
        dialog->show();
        QApplication::processEvents();
        return dialog.get();
    }
    // Looks a child up by object name; a missing one records a non-fatal failure naming it and the
    // null pointer is still returned to the caller.
    template <class T>
    T* Control(const char* name) const
    {
        T* control = dialog->findChild<T*>(QLatin1String(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    // Reads the raw stored text under the Options key, e.g. "QueryTimeout" reads
    // "Options\QueryTimeout", so conversions are checked as the strings actually written.
    QString Stored(const char* key) const
    {
        return data->AppStorage().ReadString(QStringLiteral("Options\\%1").arg(QLatin1String(key)));
    }
    // Walks the whole shortcut tree depth first and returns the first node whose command name
    // matches; a name not found fails the test without aborting it and yields null.
    QTreeWidgetItem* ActionNode(const char* name) const
    {
        QTreeWidgetItemIterator it(dialog->ShortCutTree);
        for (; *it; ++it)
            if (static_cast<TCommandTreeNode*>(*it)->Data.Name == QLatin1String(name))
                return *it;
        ADD_FAILURE() << name;
        return nullptr;
    }
    // Queries the system database file directly instead of going through the dialog's dataset, so
    // it shows only what has really been written.
    QStringList Keywords() const
    {
        return QuerySqlite(TMainData::SystemDatabasePath(), QStringLiteral("SELECT Keyword FROM SQL_LIB_KEYWORD"));
    }
    // Finds a field's column by name in the view's field definitions; an unknown field fails the
    // test and falls back to column 0.
    static int Column(const TAdoRecordView* view, const char* field)
    {
        for (int column = 0; column < view->FieldCount(); ++column)
            if (view->FieldDef(column).Name == QLatin1String(field))
                return column;
        ADD_FAILURE() << field;
        return 0;
    }
    // The current grid cell of a field, as typed into the grid.
    static void TypeIntoRow(TResultGrid* grid, const char* field, const QString& text)
    {
        TAdoRecordView* view = grid->RecordView();
        // Writes through the grid's model at the current row, the same path a cell edit takes, so
        // the dataset sees an ordinary edit of that field.
        grid->model()->setData(grid->model()->index(int(view->CurrentRow()), Column(view, field)), text);
    }

    std::unique_ptr<TOptionForm> dialog;
};

// Ten tabs whose labels must appear in this order; the name list below covers every setting
// control the pages hold.
TEST_F(OptionFormTest, TenPagesInOneRowWithAControlForEverySettingItEdits)
{
    Open();
    QStringList pages;
    for (int i = 0; i < dialog->PageControl->count(); ++i)
        pages << dialog->PageControl->tabText(i);
    EXPECT_EQ(pages, QStringList({"全般", "クエリー", "エディタ1", "エディタ2", "結果データ", "エクスプローラ/デザイナ",
                                  "ショートカット", "キーワード", "テンプレート", "その他"}));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("オプション設定"));
    // A dialog at least as wide as the tab bar's preferred width keeps all ten tabs visible in a
    // single row.
    EXPECT_GE(dialog->width(), dialog->PageControl->tabBar()->sizeHint().width());
    // While open, the dialog registers itself in the global OptionForm pointer.
    EXPECT_EQ(OptionForm, dialog.get());
    const char* const names[] = {
        "StartAutoOpenProjectCheckBox", "StartShowSplashCheckBox", "DefaultProjectPathEdit",
        "StartAutoOpenDatabaseCheckBox", "StartKeepOpenFilesCheckBox", "ViewGeneralFontComboBox",
        "ViewGeneralFontSizeComboBox", "GeneralShowCloseBoxCheckBox", "QueryTimeoutEdit", "QueryConnTimeoutEdit",
        "QueryCursorTypeComboBox", "QueryMaxRecordsEdit", "QueryConfirmExecuteCheckBox", "QueryCanEditDataCheckBox",
        "QueryAutoTransCheckBox", "QueryAutoCommitCheckBox", "QueryAsyncExecuteCheckBox", "QueryParamStartCharEdit",
        "QueryParamEndCharEdit", "QueryQuoteStartCharEdit", "QueryQuoteEndCharEdit", "QueryStorePamamValuesCheckBox",
        "EditCreateBackupCheckBox", "EditShowRowNoCheckBox", "EditShowRulerCheckBox", "EditAutoIndentCheckBox",
        "EditShowUnderLineCheckBox", "EditShowEditMarkCheckBox", "EditTabCharCountUpDown", "EditSoftTabCheckBox",
        "EditFreeCursorCheckBox", "EditLineSpaceUpDown", "EditCharSpaceUpDown", "EditDisableInputSupportCheckBox",
        "EditShowProposalIntervalUpDown", "EditWordWrapCheckBox", "EditWrapCharCountUpDown", "ViewEditorFontComboBox",
        "ViewEditorFontSizeComboBox", "DefaultEncodingComboBox", "EditDefaultFGColorButton", "EditDefaultBGColorButton",
        "EditReserveFGColorButton", "EditReserveBGColorButton", "EditCommentFGColorButton", "EditCommentBGColorButton",
        "EditStrFGColorButton", "EditStrBGColorButton", "EditParamFGColorButton", "EditParamBGColorButton",
        "EditSelectFGColorButton", "EditSelectBGColorButton", "EditFindFGColorButton", "EditFindBGColorButton",
        "ViewResultFontComboBox", "ViewResultFontSizeComboBox", "QueryCloseResultBoforeEditCheckBox",
        "QueryExpFileExtEdit", "QueryExpShowSQLHintCheckBox", "QueryExpAutoExpandTreeCheckBox",
        "DBExpAutoExpandTreeCheckBox", "HstryExpMaxRecordEdit", "HstryExpShowSQLHintCheckBox",
        "QueryDesignerFilterSchemaCheckBox", "QueryDesignerAddRelationsCheckBox", "LogRecordCheckBox",
        "LogFileNameEdit", "LogFileSizeUpDown", "ToolDiffCommandStrEdit", "ToolDiffParamStrEdit"};
    // Guards the list itself: dropping or duplicating a name would change this count of 70.
    EXPECT_EQ(std::size(names), 70u);
    for (const char* name : names)
        EXPECT_NE(dialog->findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    // The stored values are shown, the defaults' Windows fonts among them.
    EXPECT_EQ(Control<QComboBox>("ViewGeneralFontComboBox")->currentText(), ApplicationOption.ViewGeneralFont);
    // FixedSys comes from the stored defaults, not from the fonts installed on the machine.
    EXPECT_EQ(Control<QComboBox>("ViewEditorFontComboBox")->currentText(), QStringLiteral("FixedSys"));
    EXPECT_EQ(Control<TColorButton>("EditReserveFGColorButton")->Color(), ApplicationOption.EditReserveFGColor);
    // Parameter markers may take two characters, quote characters only one.
    EXPECT_EQ(Control<QLineEdit>("QueryParamStartCharEdit")->maxLength(), 2);
    EXPECT_EQ(Control<QLineEdit>("QueryQuoteEndCharEdit")->maxLength(), 1);
    EXPECT_EQ(Control<QSpinBox>("EditShowProposalIntervalUpDown")->singleStep(), 100);
}

TEST_F(OptionFormTest, SettingsAreStoredWithTheirConversionsOnApply)
{
    Open();
    // Text that is not a number is replaced on apply: a timeout of "abc" is stored as 180, a
    // connection timeout as 10 and a font size of "x" as 10, while a valid "14" is stored as
    // typed.
    Control<QLineEdit>("QueryTimeoutEdit")->setText(QStringLiteral("abc"));
    Control<QLineEdit>("QueryConnTimeoutEdit")->setText(QStringLiteral("abc"));
    Control<QComboBox>("ViewEditorFontSizeComboBox")->setEditText(QStringLiteral("x"));
    Control<QComboBox>("ViewResultFontSizeComboBox")->setEditText(QStringLiteral("14"));
    QComboBox* encodings = Control<QComboBox>("DefaultEncodingComboBox");
    EXPECT_EQ(encodings->count(), 7);
    encodings->setCurrentIndex(encodings->findText(QStringLiteral("Unicode UTF-7")));
    // The cursor type is stored by its value name, so index 1 comes out as "qcServer".
    Control<TValComboBox>("QueryCursorTypeComboBox")->setCurrentIndex(1);
    // Colors are stored as "$00" plus six hex digits, 0x123456 giving "$00123456", while clNone is
    // stored by name.
    Control<TColorButton>("EditStrBGColorButton")->SetColor(TColor(0x123456));
    Control<TColorButton>("EditFindBGColorButton")->SetColor(clNone);
    Control<QCheckBox>("QueryAutoTransCheckBox")->setChecked(true);
    Control<QCheckBox>("EditFreeCursorCheckBox")->setChecked(true);
    Control<QSpinBox>("EditTabCharCountUpDown")->setValue(8);
    // The apply button accepts and hides the dialog; the table below pairs each storage key with
    // its expected text, and some keys differ from their control names, such as
    // QueryTransAutoStart and EditFreeCaret.
    dialog->ApplyBitBtn->click();

    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    const struct {
        const char* Key;
        const char* Stored;
    } rows[] = {{"QueryTimeout", "180"},         {"QueryConnTimeout", "10"},      {"ViewEditorFontSize", "10"},
                {"ViewResultFontSize", "14"},    {"DefaultEncoding", "Unicode UTF-7"},
                {"QueryCursorType", "qcServer"}, {"EditStrBGColor", "$00123456"}, {"EditFindBGColor", "clNone"},
                {"QueryTransAutoStart", "1"},    {"EditFreeCaret", "1"},          {"EditTabCharCount", "8"}};
    for (const auto& row : rows)
        EXPECT_EQ(Stored(row.Key), QString::fromUtf8(row.Stored)) << row.Key;
    // Apply also updates the in-memory options: the encoding name maps back to teUTF7.
    EXPECT_EQ(IndexOfEncodingName(ApplicationOption.DefaultEncoding), teUTF7);
    EXPECT_EQ(ApplicationOption.QueryTimeout, 180);
}

TEST_F(OptionFormTest, OpeningReloadsTheStoredValuesAndUnknownFontsAreNotSelected)
{
    // The stored value is true while memory holds false, so finding true after Open shows that the
    // dialog reloads from storage.
    ApplicationOption.ViewResultFont = QStringLiteral("No Such Font 12345");
    ApplicationOption.SearchHighlight = true;
    ApplicationOption.SaveToRegistry(QString::fromLatin1(TApplicationOption::ProductKey));
    ApplicationOption.SearchHighlight = false; // changed in memory only
    Open();
    EXPECT_TRUE(ApplicationOption.SearchHighlight);
    // A font the system does not have is left unselected, and applying then stores an empty name
    // for it.
    EXPECT_EQ(Control<QComboBox>("ViewResultFontComboBox")->currentIndex(), -1);
    dialog->ApplyBitBtn->click();
    EXPECT_EQ(Stored("ViewResultFont"), QString());
    EXPECT_EQ(Stored("ViewGeneralFont"), QStringLiteral("MS UI Gothic"));
}

// Close rejects the dialog, yet a keyword row already typed into the grid is written to the
// database; the splash setting and the typed shortcut are dropped.
TEST_F(OptionFormTest, CloseKeepsTheNewKeywordButDiscardsSettingsAndShortCuts)
{
    const QList<QKeySequence> keys = form->Action("QueryNewAction")->shortcuts();
    Open();
    Control<QCheckBox>("StartShowSplashCheckBox")->setChecked(!ApplicationOption.StartShowSplash);
    const QString splash = Stored("StartShowSplash");
    dialog->PageControl->setCurrentIndex(TOptionForm::pgShortCuts);
    dialog->ShortCutTree->setCurrentItem(ActionNode("QueryNewAction"));
    dialog->MainHotKey->setText(QStringLiteral("Ctrl+K"));

    dialog->PageControl->setCurrentIndex(TOptionForm::pgKeywords);
    dialog->KeyAddBitBtn->click();
    TypeIntoRow(dialog->KeywordGrid, "Keyword", QStringLiteral("ZZ新キーワード"));
    dialog->CloseBitBtn->click();

    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(Keywords().contains(QStringLiteral("ZZ新キーワード")));
    EXPECT_EQ(Stored("StartShowSplash"), splash);
    EXPECT_EQ(form->Action("QueryNewAction")->shortcuts(), keys);
    // The keyword dataset is closed again once the dialog is gone.
    EXPECT_FALSE(data->KeywordQuery()->Active());
}

TEST_F(OptionFormTest, AnEmptyAppendedRowIsDroppedAndDeleteAsksFirst)
{
    // An appended row left empty is not written when the dialog closes, so the count stays as
    // before.
    const int before = Keywords().size();
    ScriptedPrompter prompter;
    Open();
    dialog->KeyAddBitBtn->click();
    dialog->CloseBitBtn->click();
    EXPECT_EQ(Keywords().size(), before);

    Open();
    TAdoRecordView* view = dialog->KeywordGrid->RecordView();
    view->SetCurrentRow(0);
    const QString first = view->Text(0, Column(view, "Keyword"));
    // Answers are consumed in order: the first delete is cancelled and leaves the row, the second
    // is confirmed; both prompts carry the same question.
    prompter.AnswerMessage(QMessageBox::Cancel);
    dialog->KeyDelBitBtn->click();
    prompter.AnswerMessage(QMessageBox::Ok);
    dialog->KeyDelBitBtn->click();
    dialog->CloseBitBtn->click();
    EXPECT_EQ(Keywords().size(), before - 1);
    EXPECT_FALSE(Keywords().contains(first));
    EXPECT_EQ(prompter.MessageTexts(),
              QStringList({QStringLiteral("削除します。よろしいですか？"), QStringLiteral("削除します。よろしいですか？")}));
}

TEST_F(OptionFormTest, ARefusedKeywordKeepsTheDialogOpenOnItsPageWithTheRowInEdit)
{
    ScriptedPrompter prompter;
    Open();
    Control<QCheckBox>("StartShowSplashCheckBox")->setChecked(!ApplicationOption.StartShowSplash);
    const QString splash = Stored("StartShowSplash");
    dialog->PageControl->setCurrentIndex(TOptionForm::pgKeywords);
    dialog->KeyAddBitBtn->click();
    // A 51-character keyword, which the save refuses.
    const QString tooLong(51, u'K');
    TypeIntoRow(dialog->KeywordGrid, "Keyword", tooLong);
    // Leaving the keywords page first shows that a refused save switches back to it.
    dialog->PageControl->setCurrentIndex(TOptionForm::pgGeneral);
    // The refused apply keeps the dialog open with a single error message, the row still in insert
    // state and no setting stored; once the text is corrected, the same button closes the dialog.
    dialog->ApplyBitBtn->click();

    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->PageControl->currentIndex(), TOptionForm::pgKeywords);
    EXPECT_EQ(dialog->KeywordGrid->RecordView()->State(), TAdoDataSetState::Insert);
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_TRUE(prompter.MessageTexts().first().startsWith(QStringLiteral("キーワードを保存できません。")));
    EXPECT_EQ(Stored("StartShowSplash"), splash); // nothing stored
    EXPECT_FALSE(Keywords().contains(tooLong));

    // Corrected, the same button closes.
    TypeIntoRow(dialog->KeywordGrid, "Keyword", QStringLiteral("ZZOK"));
    dialog->ApplyBitBtn->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(Keywords().contains(QStringLiteral("ZZOK")));
}

TEST_F(OptionFormTest, TemplateTextIsEditedInTheMemoAndStoredWhole)
{
    Open();
    dialog->PageControl->setCurrentIndex(TOptionForm::pgTemplates);
    dialog->TmpAddBitBtn->click();
    TypeIntoRow(dialog->TemplateGrid, "TemplateName", QStringLiteral("大きいテンプレート"));
    QString text;
    // Builds just over 1 MiB from 29-character lines: 36158 lines, 1,048,582 characters, which
    // must come back unchanged.
    while (text.size() < 1024 * 1024)
        text += QStringLiteral("SELECT * FROM 表 WHERE 列 = 1;\n");
    // The memo holds the current row's TemplateText; closing writes it in full even though the
    // dialog was rejected.
    dialog->TemplateMemo->setPlainText(text);
    dialog->CloseBitBtn->click();
    const QStringList stored = QuerySqlite(
        TMainData::SystemDatabasePath(),
        QStringLiteral("SELECT TemplateText FROM SQL_LIB_TEMPLATE WHERE TemplateName = '大きいテンプレート'"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first(), text);

    // Opened again, the row shows its text.
    Open();
    TAdoRecordView* view = dialog->TemplateGrid->RecordView();
    // Makes the matching row current, the last match winning; the memo follows the current row and
    // shows its stored text.
    for (qint64 row = 0; row < view->RowCount(); ++row)
        if (view->Text(row, Column(view, "TemplateName")) == QStringLiteral("大きいテンプレート"))
            view->SetCurrentRow(row);
    EXPECT_EQ(dialog->TemplateMemo->toPlainText(), text);
}

TEST_F(OptionFormTest, ShortCutTypedWithoutMovingInTheTreeIsKept)
{
    Open();
    dialog->PageControl->setCurrentIndex(TOptionForm::pgShortCuts);
    // The key edits stay disabled until a command node is current.
    EXPECT_FALSE(dialog->MainHotKey->isEnabled()); // nothing in focus yet
    QTreeWidgetItem* node = ActionNode("QueryNewAction");
    dialog->ShortCutTree->setCurrentItem(node);
    EXPECT_TRUE(dialog->MainHotKey->isEnabled());
    EXPECT_EQ(dialog->MainHotKey->text(), QStringLiteral("Ctrl+N"));
    // A node shows its caption, two spaces, then its shortcut.
    EXPECT_EQ(node->text(0), QStringLiteral("クエリーを作成  Ctrl+N"));
    dialog->MainHotKey->setText(QStringLiteral("ctrl+shift+k"));
    // Leaving the page stores the panel into the node.
    dialog->PageControl->setCurrentIndex(TOptionForm::pgGeneral);
    // Leaving the page writes the edit into the node in display form, "ctrl+shift+k" becoming
    // "Shift+Ctrl+K", while the action itself keeps Ctrl+N until apply.
    EXPECT_EQ(static_cast<TCommandTreeNode*>(node)->Data.ShortCutText, QStringLiteral("Shift+Ctrl+K"));
    EXPECT_EQ(form->Action("QueryNewAction")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));

    // "設定" without leaving the tree node.
    dialog->PageControl->setCurrentIndex(TOptionForm::pgShortCuts);
    dialog->ShortCutTree->setCurrentItem(ActionNode("QueryOpenAction"));
    dialog->MainHotKey->setText(QStringLiteral("F12"));
    // Apply first stores the edit of the node still current, so F12 is kept without moving away in
    // the tree.
    dialog->ApplyBitBtn->click();
    EXPECT_EQ(form->Action("QueryNewAction")->shortcut(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_K));
    EXPECT_EQ(form->Action("QueryOpenAction")->shortcut(), QKeySequence(Qt::Key_F12));
    // The second key of the completion command survives the round trip.
    EXPECT_EQ(form->ShortCutsOf(form->Action("ShortCutComplementAction")).size(), 2);
}

TEST_F(OptionFormTest, CapturedKeysFillTheEditsAndTextNamingNoKeyIsDropped)
{
    Open();
    dialog->PageControl->setCurrentIndex(TOptionForm::pgShortCuts);
    QTreeWidgetItem* node = ActionNode("QuerySaveAsAction");
    dialog->ShortCutTree->setCurrentItem(node);
    // This command has no shortcut, so the edit starts empty.
    EXPECT_EQ(dialog->MainHotKey->text(), QString());
    // The handler runs when the capture form is shown modally by the trigger below; accepting
    // fills the edit with the key in display order, Shift before Alt.
    WhenModal<THotKeyForm>([](THotKeyForm* capture) {
        capture->SetHotKey(QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_F5));
        capture->accept();
    });
    dialog->findChild<QAction*>(QStringLiteral("MainHotKeyButton"))->trigger();
    EXPECT_EQ(dialog->MainHotKey->text(), QStringLiteral("Shift+Alt+F5"));
    // A rejected capture leaves the alternative key edit as it was.
    WhenModal<THotKeyForm>([](THotKeyForm* capture) { capture->reject(); });
    dialog->findChild<QAction*>(QStringLiteral("SubHotKeyButton"))->trigger();
    EXPECT_EQ(dialog->SubHotKey->text(), QString());

    // Text naming no key is dropped: moving to another node leaves the first node with an empty
    // shortcut.
    dialog->MainHotKey->setText(QStringLiteral("Foo"));
    dialog->ShortCutTree->setCurrentItem(ActionNode("QueryOpenAction"));
    EXPECT_EQ(static_cast<TCommandTreeNode*>(node)->Data.ShortCutText, QString());
}

TEST_F(OptionFormTest, AlternativeShortCutsAreAddedOnlyWhenTheyNameAKey)
{
    Open();
    dialog->PageControl->setCurrentIndex(TOptionForm::pgShortCuts);
    // Categories in order of first appearance.
    QStringList categories;
    for (int i = 0; i < dialog->ShortCutTree->topLevelItemCount(); ++i)
        categories << dialog->ShortCutTree->topLevelItem(i)->text(0);
    EXPECT_EQ(categories, QStringList({"ファイル", "編集", "検索", "データベース", "クエリー", "表示", "ツール", "ヘルプ", "その他"}));

    dialog->ShortCutTree->setCurrentItem(ActionNode("ShortCutComplementAction"));
    // The completion command starts with one alternative key, which is cleared here so only the
    // added ones remain.
    EXPECT_EQ(dialog->SubHotKeyListBox->count(), 1);
    dialog->SubHotKeyListBox->clear();
    dialog->SubHotKey->setText(QStringLiteral("Ctrl+Shift+K"));
    dialog->AddShortCutButton->click();
    dialog->SubHotKey->setText(QStringLiteral("Foo"));
    // "Foo" names no key and is not added, so the list holds one line.
    dialog->AddShortCutButton->click();
    ASSERT_EQ(dialog->SubHotKeyListBox->count(), 1);
    EXPECT_EQ(dialog->SubHotKeyListBox->item(0)->text(), QStringLiteral("Shift+Ctrl+K"));

    // "↑" moves the selected line back into the edit.
    dialog->SubHotKeyListBox->setCurrentRow(0);
    // This button takes the selected line out of the list and puts it back into the edit, from
    // where it is added again.
    dialog->DelShortCutButton->click();
    EXPECT_EQ(dialog->SubHotKeyListBox->count(), 0);
    EXPECT_EQ(dialog->SubHotKey->text(), QStringLiteral("Shift+Ctrl+K"));
    dialog->AddShortCutButton->click();
    dialog->ApplyBitBtn->click();
    // The main key Ctrl+Return comes first, followed by the alternatives from the list.
    EXPECT_EQ(form->ShortCutsOf(form->Action("ShortCutComplementAction")),
              QList<QKeySequence>({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_K)}));
}

TEST_F(OptionFormTest, PickersFillTheirEditsAndTheDiffProgramIsQuoted)
{
    ScriptedPrompter prompter;
    Open();
    // Each click takes the next queued file answer; a path containing a space is wrapped in double
    // quotes.
    prompter.AnswerFile(QStringLiteral("/opt/my tools/diff"));
    dialog->findChild<QPushButton*>(QStringLiteral("ToolDiffCommandStrButton"))->click();
    EXPECT_EQ(Control<QLineEdit>("ToolDiffCommandStrEdit")->text(), QStringLiteral("\"/opt/my tools/diff\""));
    // An inner quote is doubled, giving "/opt/a""b/diff".
    prompter.AnswerFile(QStringLiteral("/opt/a\"b/diff"));
    dialog->findChild<QPushButton*>(QStringLiteral("ToolDiffCommandStrButton"))->click();
    EXPECT_EQ(Control<QLineEdit>("ToolDiffCommandStrEdit")->text(), QStringLiteral("\"/opt/a\"\"b/diff\""));
    prompter.AnswerFile(QString()); // cancelled: unchanged
    dialog->findChild<QPushButton*>(QStringLiteral("ToolDiffCommandStrButton"))->click();
    EXPECT_EQ(Control<QLineEdit>("ToolDiffCommandStrEdit")->text(), QStringLiteral("\"/opt/a\"\"b/diff\""));

    // The log picker appends ".log" to a name that lacks it, while the project folder is taken as
    // given.
    prompter.AnswerFile(folder + QStringLiteral("/run"));
    dialog->findChild<QPushButton*>(QStringLiteral("LogFileNameButton"))->click();
    EXPECT_EQ(Control<QLineEdit>("LogFileNameEdit")->text(), folder + QStringLiteral("/run.log"));
    prompter.AnswerFile(folder + QStringLiteral("/プロジェクト"));
    dialog->findChild<QPushButton*>(QStringLiteral("DefaultProjectPathButton"))->click();
    EXPECT_EQ(Control<QLineEdit>("DefaultProjectPathEdit")->text(), folder + QStringLiteral("/プロジェクト"));
    // Every queued answer was consumed, so each click opened its picker exactly once.
    EXPECT_TRUE(prompter.AllAnswersUsed());
}

TEST_F(OptionFormTest, AssociationButtonsWriteAndRemoveTheFilesAndSaySo)
{
    ScriptedPrompter prompter;
    Open();
    // Registering writes a MIME file with a *.vqp glob and a desktop entry; unregistering removes
    // both, and each action reports itself in a message.
    dialog->findChild<QPushButton*>(QStringLiteral("RegFileExtBitBtn"))->click();
    EXPECT_TRUE(ReadFile(FileAssociationMimeFile()).contains("<glob pattern=\"*.vqp\"/>"));
    EXPECT_TRUE(QFile::exists(FileAssociationDesktopFile()));
    dialog->findChild<QPushButton*>(QStringLiteral("UnRegFileExtBitBtn"))->click();
    EXPECT_FALSE(QFile::exists(FileAssociationMimeFile()));
    EXPECT_FALSE(QFile::exists(FileAssociationDesktopFile()));
    EXPECT_EQ(prompter.MessageTexts(), QStringList({QStringLiteral("拡張子の関連付けを登録しました。"),
                                                    QStringLiteral("拡張子の関連付けを解除しました。")}));

    // A desktop entry that cannot be written (a folder stands in its place, which stops root
    // too): the error names it, and no type is left without its program.
    QDir().mkpath(FileAssociationDesktopFile());
    dialog->findChild<QPushButton*>(QStringLiteral("RegFileExtBitBtn"))->click();
    QDir().rmdir(FileAssociationDesktopFile());
    ASSERT_EQ(prompter.Messages().size(), 3);
    // The failure is a critical message naming the entry, and the MIME file written before it is
    // removed again.
    EXPECT_EQ(prompter.Messages().last().icon, QMessageBox::Critical);
    EXPECT_TRUE(prompter.MessageTexts().last().contains(FileAssociationDesktopFile()));
    EXPECT_FALSE(QFile::exists(FileAssociationMimeFile()));
}

TEST_F(OptionFormTest, TheOptionsCommandShowsTheDialogAndAppliesItsOk)
{
    // The command needs an untitled query tab and an action list update before it is enabled.
    form->NewUntitledQuery();
    form->ActionListUpdate();
    EXPECT_TRUE(form->Action("ToolOptionAction")->isEnabled());
    bool shown = false;
    // The handler runs inside the modal dialog the trigger opens, changes one setting and presses
    // the apply button.
    WhenModal<TOptionForm>([&](TOptionForm* options) {
        shown = true;
        options->findChild<QCheckBox*>(QStringLiteral("GeneralShowCloseBoxCheckBox"))->setChecked(false);
        options->ApplyBitBtn->click();
    });
    form->Action("ToolOptionAction")->trigger();
    EXPECT_TRUE(shown);
    // After the modal run the global pointer is cleared, the setting is applied in memory and in
    // storage, and the workspace tabs lose their close buttons.
    EXPECT_EQ(OptionForm, nullptr);
    EXPECT_FALSE(ApplicationOption.GeneralShowCloseBox);
    EXPECT_EQ(Stored("GeneralShowCloseBox"), QStringLiteral("0"));
    EXPECT_FALSE(form->WorkSpacePageControl()->tabsClosable());
}

} // namespace
