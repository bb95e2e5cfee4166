// Commands of the edit and search menus that the main window does itself: the code builders
// and the SQL extraction between the editor and the clipboard, and the bookmarks 0 to 9 of the
// editor that has the focus.
#include "windows/MainFormM.h"

#include "core/Prompter.h"
#include "documents/QueryContentFormM.h"
#include "editor/SQLCode.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTextCursor>

namespace {

constexpr int kBookMarks = 10;

QString SelectedText(const TOleddEditor* editor)
{
    QString text = editor->textCursor().selectedText();
    text.replace(QChar(0x2029), u'\n');
    return text;
}

} // namespace

// The selection of the query document's active editor as code of a language, to the clipboard;
// the editor is not changed. An empty selection does nothing.
void TMainForm::BuildCodeToClipboard(int builderIndex)
{
    TQueryContentForm* query = GetActiveQueryForm();
    if (!query)
        return;
    const QString selected = SelectedText(query->ActiveEditor());
    if (selected.isEmpty())
        return;
    const std::unique_ptr<TCodeBuilder> builder = CreateCodeBuilder(std::uint8_t(builderIndex));
    if (builder)
        QApplication::clipboard()->setText(builder->Build(selected));
}

// The SQL inside the string literals of code on the clipboard, into the query document's active
// editor in place of its selection. quote 0 asks for the quote character.
void TMainForm::ExtractSQLFromClipboard(QChar quote)
{
    const QString code = QApplication::clipboard()->text();
    if (code.isEmpty()) {
        ShowWarningMessage(QStringLiteral("クリップボードにテキストが保存されていません。"));
        return;
    }
    TQueryContentForm* query = GetActiveQueryForm();
    if (!query)
        return;
    if (quote.isNull()) {
        // Cancel answers with the proposed text, as a classic input box does.
        QString answer = QStringLiteral("\"");
        if (!Prompter().InputText(QStringLiteral("引用符の指定"), QStringLiteral("引用符を入力してください"), answer, false))
            answer = QStringLiteral("\"");
        if (answer.isEmpty())
            return;
        quote = answer.at(0);
    }
    const QString sql = TSQLExtractor().Extract(code, quote);
    TVgEditor* editor = query->ActiveEditor();
    QTextCursor cursor = editor->textCursor();
    cursor.insertText(sql);
    editor->setTextCursor(cursor);
}

// The editor the bookmark items act on: the focused editor, else the active query editor.
TOleddEditor* TMainForm::BookMarkEditor() const
{
    if (auto* editor = qobject_cast<TOleddEditor*>(CommandFocusWidget()))
        return editor;
    TQueryContentForm* query = GetActiveQueryForm();
    return query ? query->ActiveEditor() : nullptr;
}

int TMainForm::BookMarkRow(const TOleddEditor* editor, int number)
{
    const int bit = 1 << number;
    for (int row = 0, rows = editor->RowCount(); row < rows; ++row)
        if (editor->RowMarks(row) & bit)
            return row;
    return -1;
}

// A number marks one row at a time: setting it on the row that carries it removes it.
void TMainForm::SetBookMarkMenuItemClick(int number)
{
    TOleddEditor* editor = BookMarkEditor();
    if (!editor || number < 0 || number >= kBookMarks)
        return;
    const int bit = 1 << number;
    const int row = editor->CaretRow();
    if (editor->RowMarks(row) & bit) {
        editor->SetRowMarks(row, editor->RowMarks(row) & ~bit);
        return;
    }
    for (int other = BookMarkRow(editor, number); other >= 0; other = BookMarkRow(editor, number))
        editor->SetRowMarks(other, editor->RowMarks(other) & ~bit);
    editor->SetRowMarks(row, editor->RowMarks(row) | bit);
}

// An unset bookmark leaves the caret where it is.
void TMainForm::GotoBookMarkMenuItemClick(int number)
{
    TOleddEditor* editor = BookMarkEditor();
    if (!editor || number < 0 || number >= kBookMarks)
        return;
    const int row = BookMarkRow(editor, number);
    if (row >= 0) {
        editor->SetCaretPos(row, 0);
        editor->ensureCursorVisible();
    }
}

// Opening either bookmark menu checks the numbers in use.
void TMainForm::SearchBookMarkMenuItemClick(QMenu* menu)
{
    TOleddEditor* editor = BookMarkEditor();
    for (QAction* item : menu->actions())
        if (item->data().isValid())
            item->setChecked(editor && BookMarkRow(editor, item->data().toInt()) >= 0);
}

void TMainForm::DeleteAllBookMarks()
{
    TQueryContentForm* query = GetActiveQueryForm();
    if (!query)
        return;
    TVgEditor* editor = query->ActiveEditor();
    const int caretRow = editor->CaretRow();
    for (int row = 0, rows = editor->RowCount(); row < rows; ++row)
        if (const int marks = editor->RowMarks(row); marks & kDigitMarkMask)
            editor->SetRowMarks(row, marks & ~kDigitMarkMask);
    if (editor->CaretRow() != caretRow)
        editor->SetCaretPos(caretRow, 0);
}

void TMainForm::CreateBookMarkMenus()
{
    const struct {
        const char* Name;
        const char* Caption;
        const char* Modifiers;
        void (TMainForm::*Click)(int);
    } menus[] = {
        {"SearchSetBookMarkMenuItem", "ブックマークを設定", "Shift+Ctrl+", &TMainForm::SetBookMarkMenuItemClick},
        {"SearchGotoBookMarkMenuItem", "ブックマークに移動", "Ctrl+", &TMainForm::GotoBookMarkMenuItemClick},
    };
    for (const auto& def : menus) {
        auto* menu = new QMenu(QString::fromUtf8(def.Caption), this);
        menu->setObjectName(QLatin1String(def.Name));
        for (int number = 0; number < kBookMarks; ++number) {
            QAction* item = menu->addAction(QString::number(number));
            item->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(def.Name)).arg(number));
            item->setData(number);
            item->setCheckable(true);
            item->setShortcut(QKeySequence(QLatin1String(def.Modifiers) + QString::number(number), QKeySequence::PortableText));
            // The keys work with the menu closed.
            addAction(item);
            const auto click = def.Click;
            connect(item, &QAction::triggered, this, [this, click, number] { (this->*click)(number); });
        }
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { SearchBookMarkMenuItemClick(menu); });
        m_menusByName.insert(menu->objectName(), menu);
    }
    QMenu* setMenu = m_menusByName.value(QStringLiteral("SearchSetBookMarkMenuItem"));
    if (QAction* deleteAll = Action("SearchDelAllBookMarkAction")) {
        setMenu->addSeparator();
        setMenu->addAction(deleteAll);
    }
}
