// The options dialog's setting pages: each control is made together with the two steps that
// move its setting into it and back, so a control and its conversions stay in one place.
#include "windows/OptionFormM.h"

#include "Common/TextFileEncoding.h"
#include "core/AppOption.h"
#include "core/ColorButton.h"
#include "core/FontSubstitution.h"
#include "core/ValComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using TOption = TApplicationOption;

// Joins a setting key and a control kind into an object name, both read as Latin-1: "QueryTimeout"
// and "Edit" give "QueryTimeoutEdit".
QString ControlName(const char* key, const char* kind)
{
    return QLatin1String(key) + QLatin1String(kind);
}

// The installed families and the Windows faces the settings may name, sorted as one list.
QStringList FontNames()
{
    // Substituted names that are already installed are not added twice, and the merged list is
    // sorted ignoring case.
    QStringList names = QFontDatabase::families();
    for (const QString& name : SubstitutedFontNames())
        if (!names.contains(name))
            names << name;
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

// The text of a number box, or `fallback` when it holds no number.
int NumberOf(const QString& text, int fallback)
{
    bool ok = false;
    // Blanks around the number are ignored: " 12 " gives 12, while "", "12a" or a number too large
    // for int gives the fallback.
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

// Lays out one page as a column of group boxes, each a grid of caption, control and unit.
class TOptionPageBuilder {
public:
    // Each builder appends its tab at construction, so the tab order is the order in which
    // CreatePages makes the builders.
    TOptionPageBuilder(TOptionForm& form, const QString& caption) : m_form(form)
    {
        m_page = new QWidget(form.PageControl);
        m_layout = new QVBoxLayout(m_page);
        form.PageControl->addTab(m_page, caption);
    }
    // The closing stretch keeps the groups at the top. Each builder therefore lives in its own
    // block in CreatePages, and its page is finished when that block ends.
    ~TOptionPageBuilder() { m_layout->addStretch(); }

    // Group must come before any row is added, because m_grid starts null. Each group gets a fresh
    // grid whose column 1 (the control) takes the spare width, and the row count starts again at
    // 0.
    void Group(const QString& caption)
    {
        auto* group = new QGroupBox(caption, m_page);
        m_grid = new QGridLayout(group);
        m_grid->setColumnStretch(1, 1);
        m_row = 0;
        m_layout->addWidget(group);
    }

    // The box spans all three grid columns; its Load sets the check from the member, and its Store
    // writes the check back.
    QCheckBox* Check(const char* name, const QString& caption, bool TOption::*member)
    {
        auto* box = new QCheckBox(caption, m_page);
        box->setObjectName(QLatin1String(name));
        m_grid->addWidget(box, m_row++, 0, 1, 3);
        Bind([=] { box->setChecked(ApplicationOption.*member); },
             [=] { ApplicationOption.*member = box->isChecked(); });
        return box;
    }
    // Names the box after its key plus "CheckBox" and takes a UTF-8 caption. CreatePages calls the
    // QString overload with a full name, such as "QueryAutoTransCheckBox", where the control name
    // is not the member name.
    QCheckBox* Check(const char* key, const char* caption, bool TOption::*member)
    {
        return Check(ControlName(key, "CheckBox").toLatin1().constData(), QString::fromUtf8(caption), member);
    }

    // Given a picker pointer, also makes a "..." button named after the key plus "Button" and
    // returns it through the pointer so the caller can connect it; the button goes in column 2.
    // Without a picker the edit sits alone in the stretching column 1.
    QLineEdit* Edit(const char* key, const char* caption, QString TOption::*member, QPushButton** picker = nullptr)
    {
        QLineEdit* edit = NewEdit(key);
        Bind([=] { edit->setText(ApplicationOption.*member); }, [=] { ApplicationOption.*member = edit->text(); });
        if (!picker) {
            AddRow(caption, edit);
            return edit;
        }
        *picker = new QPushButton(QStringLiteral("..."), m_page);
        (*picker)->setObjectName(ControlName(key, "Button"));
        (*picker)->setFixedWidth(28);
        AddRow(caption, edit, *picker);
        return edit;
    }

    // Two short texts on one row ("開始" and "終了").
    void EditPair(const char* caption, const char* startKey, QString TOption::*start, const char* endKey,
                  QString TOption::*end, int maxLength)
    {
        // Both edits sit on one row widget that serves as the control. Its margins are zero, so it
        // lines up with the other rows.
        auto* row = new QWidget(m_page);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        // For each of start and end: a label, an edit named after its key with the given maximum
        // length and a fixed width, and its own binding.
        for (const auto& [key, member, label] : {std::tuple{startKey, start, "開始"}, std::tuple{endKey, end, "終了"}}) {
            QLineEdit* edit = NewEdit(key);
            edit->setMaxLength(maxLength);
            edit->setFixedWidth(40);
            layout->addWidget(new QLabel(QString::fromUtf8(label), row));
            layout->addWidget(edit);
            // A named copy: clang before 16 cannot capture a structured binding.
            QString TOption::*const field = member;
            Bind([=] { edit->setText(ApplicationOption.*field); }, [=] { ApplicationOption.*field = edit->text(); });
        }
        layout->addStretch();
        AddRow(caption, row);
    }

    // A number typed as text: `fallback` is stored for text that is no number. A validated edit
    // takes digits only.
    QLineEdit* Number(const char* key, const char* caption, int TOption::*member, int fallback, const char* unit,
                      bool validated = false)
    {
        QLineEdit* edit = NewEdit(key);
        edit->setMaximumWidth(80);
        // The validator allows 0 to INT_MAX, so a minus sign is refused. An empty edit still
        // passes and stores the fallback: for 最大行数 that is 0, meaning unlimited. An unvalidated
        // edit takes any text: "abc" in SQLタイムアウト is stored as 180.
        if (validated)
            edit->setValidator(new QIntValidator(0, std::numeric_limits<int>::max(), edit));
        Bind([=] { edit->setText(QString::number(ApplicationOption.*member)); },
             [=] { ApplicationOption.*member = NumberOf(edit->text(), fallback); });
        // The width cap makes AddRow place the edit compactly, with its unit right beside it.
        AddRow(caption, edit, Label(unit));
        return edit;
    }

    QSpinBox* UpDown(const char* key, const char* caption, int TOption::*member, int minimum, int maximum,
                     const char* unit = "", int step = 1)
    {
        auto* box = new QSpinBox(m_page);
        box->setObjectName(ControlName(key, "UpDown"));
        // QSpinBox clamps set values to this range, so a stored tab count of 25 loads as 20 and is
        // saved as 20 on 設定.
        box->setRange(minimum, maximum);
        box->setSingleStep(step);
        box->setMaximumWidth(80);
        Bind([=] { box->setValue(ApplicationOption.*member); }, [=] { ApplicationOption.*member = box->value(); });
        AddRow(caption, box, Label(unit));
        return box;
    }

    // A font name list and its size list (6 to 20, other sizes may be typed).
    void Font(const char* fontKey, QString TOption::*font, const char* sizeKey, int TOption::*size)
    {
        // A stored font missing from the list loads as no selection (index -1), and Store then
        // writes an empty string back.
        auto* names = new QComboBox(m_page);
        names->setObjectName(ControlName(fontKey, "ComboBox"));
        names->addItems(FontNames());
        Bind([=] { names->setCurrentIndex(names->findText(ApplicationOption.*font, Qt::MatchExactly)); },
             [=] { ApplicationOption.*font = names->currentIndex() >= 0 ? names->currentText() : QString(); });
        AddRow("フォント", names);
        auto* sizes = new QComboBox(m_page);
        sizes->setObjectName(ControlName(sizeKey, "ComboBox"));
        // The list is editable and Load sets its text directly, so a stored size outside 6 to 20
        // still shows. Store parses the text and falls back to 10 when it is no number.
        sizes->setEditable(true);
        sizes->setMaximumWidth(80);
        for (int points = 6; points <= 20; ++points)
            sizes->addItem(QString::number(points));
        Bind([=] { sizes->setEditText(QString::number(ApplicationOption.*size)); },
             [=] { ApplicationOption.*size = NumberOf(sizes->currentText(), 10); });
        AddRow("サイズ", sizes);
    }

    // A drop-down list whose selected entry's text is the stored value.
    QComboBox* TextList(const char* key, const char* caption, QString TOption::*member, const QStringList& items)
    {
        auto* list = new QComboBox(m_page);
        list->setObjectName(ControlName(key, "ComboBox"));
        list->addItems(items);
        // As with the font list: a stored text with no exact match loads as no selection and is
        // stored back empty.
        Bind([=] { list->setCurrentIndex(list->findText(ApplicationOption.*member, Qt::MatchExactly)); },
             [=] { ApplicationOption.*member = list->currentIndex() >= 0 ? list->currentText() : QString(); });
        AddRow(caption, list);
        return list;
    }

    // Captions shown, codes stored.
    TValComboBox* ValueList(const char* key, const char* caption, QString TOption::*member,
                            const QStringList& items, const QStringList& values)
    {
        auto* list = new TValComboBox(m_page);
        list->setObjectName(ControlName(key, "ComboBox"));
        list->addItems(items);
        list->SetValues(values);
        // Captions and the codes given to SetValues are matched by position. An unknown stored
        // code gives index -1, and QStringList::value(-1) returns an empty string, so that code is
        // stored back empty.
        Bind([=] { list->setCurrentIndex(list->Values().indexOf(ApplicationOption.*member)); },
             [=] { ApplicationOption.*member = list->Values().value(list->currentIndex()); });
        AddRow(caption, list);
        return list;
    }

    // A row of two colour buttons (text and background).
    void ColorPair(const char* caption, const char* fgKey, TColor TOption::*fg, const char* bgKey, TColor TOption::*bg)
    {
        // The buttons go in columns 1 and 2 of the current row, under the 文字 and 背景 headings. The
        // caption label goes in column 0, and only then does the row advance. AddRow is not used,
        // so the buttons get no stretch cell.
        int column = 1;
        for (const auto& [key, member] : {std::pair{fgKey, fg}, std::pair{bgKey, bg}}) {
            auto* button = new TColorButton(m_page);
            button->setObjectName(ControlName(key, "Button"));
            TColor TOption::*const field = member; // (see EditPair)
            Bind([=] { button->SetColor(ApplicationOption.*field); },
                 [=] { ApplicationOption.*field = button->Color(); });
            m_grid->addWidget(button, m_row, column++);
        }
        m_grid->addWidget(Label(caption), m_row++, 0);
    }

    // One label per heading in successive columns of a single row; an empty heading leaves column
    // 0 holding an empty label.
    void Headings(std::initializer_list<const char*> headings)
    {
        int column = 0;
        for (const char* heading : headings)
            m_grid->addWidget(Label(heading), m_row, column++);
        ++m_row;
    }

    void Note(const char* text)
    {
        // A note sits under the control and unit columns, with no caption.
        m_grid->addWidget(Label(text), m_row++, 1, 1, 2);
    }

    void Widget(QWidget* widget)
    {
        // Reparents a widget made without a parent, such as the association buttons, onto the
        // page; it spans the whole row.
        widget->setParent(m_page);
        m_grid->addWidget(widget, m_row++, 0, 1, 3);
    }

    QWidget* Page() const { return m_page; }

private:
    // Labels read their text as UTF-8, which is how the caption literals in CreatePages are
    // written.
    QLabel* Label(const char* text) { return new QLabel(QString::fromUtf8(text), m_page); }
    QLineEdit* NewEdit(const char* key)
    {
        auto* edit = new QLineEdit(m_page);
        edit->setObjectName(ControlName(key, "Edit"));
        return edit;
    }
    void AddRow(const char* caption, QWidget* control, QWidget* beside = nullptr)
    {
        // An empty caption, as for EditWrapCharCount, leaves column 0 empty, so the control
        // appears indented under the row above.
        if (*caption)
            m_grid->addWidget(Label(caption), m_row, 0);
        // Short controls keep their size with their unit right beside them; a plain edit takes
        // the width, its "..." button at the end.
        const bool compact = control->maximumWidth() < QWIDGETSIZE_MAX || !qobject_cast<QLineEdit*>(control);
        // Number's edit (capped at 80) and a spin box (not a QLineEdit) are compact. Edit's
        // uncapped line edit is not, so it fills the stretching column 1 and its picker takes
        // column 2.
        if (compact) {
            auto* cell = new QHBoxLayout;
            cell->addWidget(control);
            if (beside)
                cell->addWidget(beside);
            cell->addStretch();
            m_grid->addLayout(cell, m_row, 1, 1, 2);
        } else {
            m_grid->addWidget(control, m_row, 1);
            if (beside)
                m_grid->addWidget(beside, m_row, 2);
        }
        ++m_row;
    }
    void Bind(std::function<void()> load, std::function<void()> store)
    {
        // Bindings pile up in the form in creation order, and LoadControls and StoreControls run
        // them in that order.
        m_form.m_bindings.push_back({std::move(load), std::move(store)});
    }

    TOptionForm& m_form;
    QWidget* m_page;
    QVBoxLayout* m_layout;
    // Null until the first Group call.
    QGridLayout* m_grid = nullptr;
    // Next free row in the current group's grid.
    int m_row = 0;
};

// Builds ten tabs in TPage order: six builder pages, then the pages from CreateShortCutPage,
// CreateKeywordPage and CreateTemplatePage, then その他. FormShow picks a page by TPage index, so
// this order must match the enum.
void TOptionForm::CreatePages()
{
    using O = TApplicationOption;
    {
        TOptionPageBuilder page(*this, QStringLiteral("全般"));
        page.Group(QStringLiteral("起動時の設定"));
        page.Check("StartAutoOpenProject", "最後に使用したプロジェクトを自動的に開く", &O::StartAutoOpenProject);
        page.Check("StartShowSplash", "スプラッシュを表示する", &O::StartShowSplash);
        page.Group(QStringLiteral("プロジェクトの設定"));
        QPushButton* folderPicker = nullptr;
        // Edit fills folderPicker, so the connect must come after it.
        page.Edit("DefaultProjectPath", "既定フォルダ", &O::DefaultProjectPath, &folderPicker);
        connect(folderPicker, &QPushButton::clicked, this, &TOptionForm::DefaultProjectPathButtonClick);
        page.Check("StartAutoOpenDatabase", "プロジェクトを開いたときデータベースに自動接続する", &O::StartAutoOpenDatabase);
        page.Check("StartKeepOpenFiles", "開いているファイルを保存/復帰する", &O::StartKeepOpenFiles);
        page.Group(QStringLiteral("全体のフォント"));
        page.Font("ViewGeneralFont", &O::ViewGeneralFont, "ViewGeneralFontSize", &O::ViewGeneralFontSize);
        page.Group(QStringLiteral("タブオプション"));
        page.Check("GeneralShowCloseBox", "タブにクローズボックスを表示する", &O::GeneralShowCloseBox);
    }
    {
        TOptionPageBuilder page(*this, QStringLiteral("クエリー"));
        page.Group(QStringLiteral("実行時のオプション"));
        // Non-numeric text stores 180 seconds for the SQL timeout and 10 seconds for the
        // connection timeout.
        page.Number("QueryTimeout", "SQLタイムアウト", &O::QueryTimeout, 180, "秒");
        page.Number("QueryConnTimeout", "接続タイムアウト", &O::QueryConnTimeout, 10, "秒");
        page.ValueList("QueryCursorType", "既定のカーソル", &O::QueryCursorType,
                       {QStringLiteral("クライアントカーソル"), QStringLiteral("サーバーカーソル")},
                       {QStringLiteral("qcClient"), QStringLiteral("qcServer")});
        page.Number("QueryMaxRecords", "最大行数", &O::QueryMaxRecords, 0, "", true);
        page.Note("0を指定すると無制限になります");
        page.Check("QueryConfirmExecute", "クエリーの実行前に確認する", &O::QueryConfirmExecute);
        page.Check("QueryCanEditData", "可能な場合、データの変更を許可する", &O::QueryCanEditData);
        // The full control names are given because these boxes are not named after their members,
        // QueryTransAutoStart and QueryTransAutoCommit.
        page.Check("QueryAutoTransCheckBox", QStringLiteral("自動的にトランザクションを開始する"), &O::QueryTransAutoStart);
        page.Check("QueryAutoCommitCheckBox", QStringLiteral("自動的にトランザクションをコミットする"),
                   &O::QueryTransAutoCommit);
        page.Check("QueryAsyncExecute", "クエリーを非同期的に実行する", &O::QueryAsyncExecute);
        page.Group(QStringLiteral("設計時のオプション"));
        // Each parameter delimiter takes up to two characters, and each identifier quote below
        // takes one.
        page.EditPair("パラメータ区切り文字", "QueryParamStartChar", &O::QueryParamStartChar, "QueryParamEndChar",
                      &O::QueryParamEndChar, 2);
        page.EditPair("識別子の引用符文字", "QueryQuoteStartChar", &O::QueryQuoteStartChar, "QueryQuoteEndChar",
                      &O::QueryQuoteEndChar, 1);
        page.Check("QueryStorePamamValues", "パラメータ値を記憶する", &O::QueryStorePamamValues);
        page.Group(QStringLiteral("バックアップ"));
        page.Check("EditCreateBackup", "保存時に変更前の状態をバックアップする(*.bak)", &O::EditCreateBackup);
    }
    {
        TOptionPageBuilder page(*this, QStringLiteral("エディタ1"));
        page.Group(QStringLiteral("表示/編集"));
        page.Check("EditShowRowNo", "行番号を表示する", &O::EditShowRowNo);
        page.Check("EditShowRuler", "ルーラーを表示する", &O::EditShowRuler);
        page.Check("EditAutoIndent", "オートインデントを有効にする", &O::EditAutoIndent);
        page.Check("EditShowUnderLine", "編集行にアンダーラインを引く", &O::EditShowUnderLine);
        page.Check("EditShowEditMark", "編集記号を表示する", &O::EditShowEditMark);
        page.UpDown("EditTabCharCount", "タブ文字数", &O::EditTabCharCount, 0, 20);
        page.Check("EditSoftTab", "タブをスペースに置き換える", &O::EditSoftTab);
        // Full name again: the box is EditFreeCursorCheckBox, but the member is EditFreeCaret.
        page.Check("EditFreeCursorCheckBox", QStringLiteral("フリーカーソルを有効にする"), &O::EditFreeCaret);
        page.UpDown("EditLineSpace", "行間隔", &O::EditLineSpace, 0, 20);
        page.UpDown("EditCharSpace", "文字間隔", &O::EditCharSpace, 0, 20);
        page.Check("EditDisableInputSupport", "入力候補表示を無効にする", &O::EditDisableInputSupport);
        // Moves in 100 ms steps from 100 to 2000.
        page.UpDown("EditShowProposalInterval", "自動候補表示時間", &O::EditShowProposalInterval, 100, 2000, "ms", 100);
        page.Check("EditWordWrap", "折り返しする", &O::EditWordWrap);
        // The empty caption puts the wrap width, in characters, indented under the 折り返しする check
        // box.
        page.UpDown("EditWrapCharCount", "", &O::EditWrapCharCount, 1, 999, "文字");
        page.Group(QStringLiteral("フォント"));
        page.Font("ViewEditorFont", &O::ViewEditorFont, "ViewEditorFontSize", &O::ViewEditorFontSize);
        page.Group(QStringLiteral("既定の文字コード(保存時)"));
        QStringList encodings;
        // The list shows EncodingName for each encoding in this order, and DefaultEncoding stores
        // the chosen name's text, matched exactly on load.
        for (TTextEncoding encoding : {teShiftJIS, teJIS, teEUC, teUTF16, teUTF16BE, teUTF8, teUTF7})
            encodings << EncodingName(encoding);
        page.TextList("DefaultEncoding", "文字コード", &O::DefaultEncoding, encodings);
    }
    {
        TOptionPageBuilder page(*this, QStringLiteral("エディタ2"));
        page.Group(QStringLiteral("強調表示の設定"));
        // The heading row has an empty cell, then 文字 and 背景 above the two colour columns.
        page.Headings({"", "文字", "背景"});
        page.ColorPair("全般", "EditDefaultFGColor", &O::EditDefaultFGColor, "EditDefaultBGColor", &O::EditDefaultBGColor);
        page.ColorPair("予約語", "EditReserveFGColor", &O::EditReserveFGColor, "EditReserveBGColor", &O::EditReserveBGColor);
        page.ColorPair("コメント", "EditCommentFGColor", &O::EditCommentFGColor, "EditCommentBGColor", &O::EditCommentBGColor);
        page.ColorPair("文字列", "EditStrFGColor", &O::EditStrFGColor, "EditStrBGColor", &O::EditStrBGColor);
        page.ColorPair("パラメータ", "EditParamFGColor", &O::EditParamFGColor, "EditParamBGColor", &O::EditParamBGColor);
        page.ColorPair("選択範囲", "EditSelectFGColor", &O::EditSelectFGColor, "EditSelectBGColor", &O::EditSelectBGColor);
        page.ColorPair("検索結果", "EditFindFGColor", &O::EditFindFGColor, "EditFindBGColor", &O::EditFindBGColor);
    }
    {
        TOptionPageBuilder page(*this, QStringLiteral("結果データ"));
        page.Group(QStringLiteral("フォント"));
        page.Font("ViewResultFont", &O::ViewResultFont, "ViewResultFontSize", &O::ViewResultFontSize);
        page.Group(QStringLiteral("オプション"));
        page.Check("QueryCloseResultBoforeEdit", "クエリー編集時は、自動的に結果データを閉じる",
                   &O::QueryCloseResultBoforeEdit);
    }
    {
        TOptionPageBuilder page(*this, QStringLiteral("エクスプローラ/デザイナ"));
        page.Group(QStringLiteral("クエリーエクスプローラ"));
        page.Edit("QueryExpFileExt", "SQLファイルの拡張子", &O::QueryExpFileExt);
        page.Check("QueryExpShowSQLHint", "ファイルの内容をヒント表示する", &O::QueryExpShowSQLHint);
        page.Check("QueryExpAutoExpandTree", "ツリーを自動開閉する", &O::QueryExpAutoExpandTree);
        page.Group(QStringLiteral("データベースエクスプローラ"));
        page.Check("DBExpAutoExpandTree", "ツリーを自動開閉する", &O::DBExpAutoExpandTree);
        page.Group(QStringLiteral("履歴エクスプローラ"));
        // Validated, with fallback 0, which the note below marks as unlimited.
        page.Number("HstryExpMaxRecord", "履歴の件数を制限する", &O::HstryExpMaxRecord, 0, "件", true);
        page.Note("0を指定すると無制限になります");
        page.Check("HstryExpShowSQLHint", "SQLをヒント表示する", &O::HstryExpShowSQLHint);
        page.Group(QStringLiteral("ビジュアルクエリーデザイナ"));
        page.Check("QueryDesignerFilterSchema", "スキーマによるフィルタを適用する", &O::QueryDesignerFilterSchema);
        page.Check("QueryDesignerAddRelations", "外部キーによる自動結合を有効にする", &O::QueryDesignerAddRelations);
    }
    // Pages built by their own functions are added between the builder pages so that the tab
    // indices follow TPage.
    PageControl->addTab(CreateShortCutPage(), QStringLiteral("ショートカット"));
    PageControl->addTab(CreateKeywordPage(), QStringLiteral("キーワード"));
    PageControl->addTab(CreateTemplatePage(), QStringLiteral("テンプレート"));
    {
        TOptionPageBuilder page(*this, QStringLiteral("その他"));
        page.Group(QStringLiteral("ログファイル"));
        page.Check("LogRecord", "ログを記録する", &O::LogRecord);
        QPushButton* logPicker = nullptr;
        page.Edit("LogFileName", "ファイル名", &O::LogFileName, &logPicker);
        connect(logPicker, &QPushButton::clicked, this, &TOptionForm::LogFileNameButtonClick);
        // Maximum log size from 0 to 10240 KB.
        page.UpDown("LogFileSize", "最大サイズ", &O::LogFileSize, 0, 10240, "KB");
        page.Group(QStringLiteral("拡張子の関連付け"));
        // Made without a parent; Widget reparents it onto the page.
        auto* registerButton = new QPushButton(QStringLiteral("関連付けを登録する"));
        registerButton->setObjectName(QStringLiteral("RegFileExtBitBtn"));
        connect(registerButton, &QPushButton::clicked, this, &TOptionForm::RegFileExtBitBtnClick);
        page.Widget(registerButton);
        auto* unregisterButton = new QPushButton(QStringLiteral("関連付けを解除をする"));
        unregisterButton->setObjectName(QStringLiteral("UnRegFileExtBitBtn"));
        connect(unregisterButton, &QPushButton::clicked, this, &TOptionForm::UnRegFileExtBitBtnClick);
        page.Widget(unregisterButton);
        page.Group(QStringLiteral("ファイル比較プログラムの設定"));
        QPushButton* diffPicker = nullptr;
        // The picker fills this edit with a quoted program path.
        page.Edit("ToolDiffCommandStr", "実行コマンド", &O::ToolDiffCommandStr, &diffPicker);
        connect(diffPicker, &QPushButton::clicked, this, &TOptionForm::ToolDiffCommandStrEditButtonClick);
        page.Edit("ToolDiffParamStr", "実行時引数", &O::ToolDiffParamStr);
        page.Note("引数として %1, %2 を使用することができます。");
    }
}
