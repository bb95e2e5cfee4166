/*
 * Implements the query document: two editor views on one text in a vertical splitter, the lower
 * one kept at height 0 until the user splits, above a parameter grid and the base's result pane.
 * Files are read and written with their encoding and first line break remembered, and PrepareSQL
 * supplies the base's run with the selection, or the whole text, passed through ApplyParameters.
 * While split, the active view is the one focused last; otherwise it is always the first. An event
 * filter on both views and their viewports tracks focus, hands keys to the key handlers and hides
 * the completion pop-up.
 */
#include "documents/QueryContentFormM.h"

#include "Common/VgError.h"
#include "core/AppOption.h"
#include "core/FontSubstitution.h"
#include "core/MainFormIntf.h"
#include "core/Prompter.h"
#include "documents/QueryCaretText.h"
#include "documents/VgDataGrid.h"
#include "editor/ProposalFormM.h"
#include "editor/SQLFountain.h"
#include "editor/VgEditor.h"

#include <QApplication>
#include <QFileInfo>
#include <QDragEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QSplitter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Handle width while the lower pane is shown; SetLowerHeight sets it to 0 when the pane is hidden,
// so no bar remains.
constexpr int kSplitterHeight = 5;

int Half(int height)
{
    // Rounds halves away from zero: a height of 301 gives 151.
    return int(std::lround(height / 2.0));
}

// Gives the second widget of a splitter `height` pixels and the first the rest.
void SetLowerHeight(QSplitter* splitter, int total, int height)
{
    // With total 400 and height 200 the sizes become {195, 200}; with height 0 they become {400,
    // 0}, which IsEditorSplit reads as unsplit.
    const int handle = height > 0 ? kSplitterHeight : 0;
    splitter->setHandleWidth(handle);
    splitter->setSizes({qMax(0, total - height - handle), height});
}

// The line break a file uses: the one of its first line end; CR LF for a file without one.
QString LineBreakOf(const QString& text)
{
    const int lf = text.indexOf(u'\n');
    const int cr = text.indexOf(u'\r');
    if (lf < 0 && cr < 0)
        return QStringLiteral("\r\n");
    // The earliest line end decides: "a\r\nb" gives CR LF, "a\rb" gives CR, and "a\nb\r\n" gives
    // LF because its LF comes before its CR.
    if (cr >= 0 && (lf < 0 || cr < lf))
        return cr + 1 < text.size() && text[cr + 1] == u'\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
    return QStringLiteral("\n");
}

} // namespace

QString TQueryContentForm::SelectedText(const TVgEditor* editor)
{
    // Qt hands line breaks out as paragraph separators.
    QString text = editor->textCursor().selectedText();
    // With both separators turned into LF, callers get plain LF line breaks.
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

TQueryContentForm::TQueryContentForm(QWidget* owner) : TBaseQueryForm(owner)
{
    m_sqlFountain = new TSQLFountain(this);
    m_sqlFountain->setObjectName(QStringLiteral("SQLFountain"));
    CreateProposalTimers();
    CreateEditorLayout();
    CreateParamGrid();
    // Building the editors does not count as an edit: a new document starts unmodified.
    m_sqlEditor->SetModified(false);
    m_secondEditor->SetModified(false);
    // Stays auto until a file is loaded or saved; SaveToFile then takes the encoding named by the
    // default encoding option.
    m_fileEncoding = teAutoDetect;
    SetResultPaneVisible(false);
    SetParamGridVisible(false);
}

TQueryContentForm::~TQueryContentForm()
{
    // Freeing a focused editor or grid cell moves the focus; the grid is gone by then, and the
    // base's watch would post a pending result edit while the document goes.
    StopDeactivationWatch();
    // Disconnecting this first keeps the stored connection from reaching the form while its
    // children are destroyed.
    disconnect(m_paramGridEnterWatch);
    HideProposal();
    // The editors go before the colouring object they point at.
    delete m_editorParamSplitter;
}

TVgEditor* TQueryContentForm::CreateEditor(const QString& name)
{
    auto* editor = new TVgEditor;
    editor->setObjectName(name);
    // The design settings; ApplyOptions overrides what the user's settings govern.
    TEditorSettings settings = editor->Settings();
    settings.UndoListMax = 64;
    settings.LineComment = QStringLiteral("--");
    settings.ImageBarVisible = true;
    settings.WordWrap = false;
    editor->SetSettings(settings);
    editor->SetEditorFont(SettingFont(editor->font(), QStringLiteral("FixedSys"), 9));
    editor->setTabChangesFocus(false);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    editor->SetFindLineFeedCount(5);
    // Both views start with no extended search options.
    editor->SetExSearchOptions(0);
    SetDesignMarks(*editor->ExMarks());
    editor->SetFountain(m_sqlFountain);
    editor->setAcceptDrops(true);
    // The filter is installed on the view and on its viewport: keys and focus arrive at the view,
    // and mouse presses and drags arrive at the viewport.
    editor->installEventFilter(this);
    editor->viewport()->installEventFilter(this);
    connect(editor, &TOleddEditor::Change, this, &TQueryContentForm::SQLEditorChange);
    // The lambda captures which view was double-clicked, so SQLEditorDblClick selects the token in
    // that view.
    connect(editor, &TOleddEditor::DblClick, this, [this, editor] { SQLEditorDblClick(editor); });
    connect(editor, &TOleddEditor::DropFiles, this, &TQueryContentForm::SQLEditorDropFiles);
    // A pop-up stays under the caret only while the view stands still.
    connect(editor, &TOleddEditor::TopRowChange, this, &TQueryContentForm::HideProposal);
    connect(editor, &TOleddEditor::TopColChange, this, &TQueryContentForm::HideProposal);
    return editor;
}

void TQueryContentForm::CreateEditorLayout()
{
    auto* panelLayout = new QVBoxLayout(EditorPanel());
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_editorParamSplitter = new QSplitter(Qt::Vertical, EditorPanel());
    m_editorParamSplitter->setObjectName(QStringLiteral("EditorParamSplitter"));
    m_editorParamSplitter->setChildrenCollapsible(true);
    panelLayout->addWidget(m_editorParamSplitter);

    m_editorMainPanel = new QWidget(m_editorParamSplitter);
    m_editorMainPanel->setObjectName(QStringLiteral("EditorMainPanel"));
    auto* mainLayout = new QVBoxLayout(m_editorMainPanel);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    m_sqlEditorSplitter = new QSplitter(Qt::Vertical, m_editorMainPanel);
    m_sqlEditorSplitter->setObjectName(QStringLiteral("SQLEditorSplitter"));
    m_sqlEditorSplitter->setChildrenCollapsible(true);
    mainLayout->addWidget(m_sqlEditorSplitter);
    m_sqlEditor = CreateEditor(QStringLiteral("SQLEditor"));
    m_secondEditor = CreateEditor(QStringLiteral("SecondEditor"));
    m_sqlEditorSplitter->addWidget(m_sqlEditor);
    m_sqlEditorSplitter->addWidget(m_secondEditor);
    m_sqlEditorSplitter->setStretchFactor(0, 1);
    m_sqlEditorSplitter->setStretchFactor(1, 0);
    // Each document starts unsplit, with the second view at height 0.
    SetLowerHeight(m_sqlEditorSplitter, m_sqlEditorSplitter->height(), 0);

    m_editorParamSplitter->addWidget(m_editorMainPanel);
    m_editorParamSplitter->setStretchFactor(0, 1);
}

// --- document operations ----------------------------------------------------------------------

bool TQueryContentForm::IsModified()
{
    // One modified view is enough for the document to count as changed.
    return m_sqlEditor->Modified() || m_secondEditor->Modified();
}

void TQueryContentForm::SetModified(bool value)
{
    m_sqlEditor->SetModified(value);
    m_secondEditor->SetModified(value);
    TBaseQueryForm::SetModified(value);
}

void TQueryContentForm::LoadFromFile(const QString& fileName)
{
    LoadFile(fileName, teAutoDetect);
}

void TQueryContentForm::SaveToFile(const QString& fileName)
{
    const TTextEncoding encoding =
        m_fileEncoding != teAutoDetect ? m_fileEncoding : IndexOfEncodingName(ApplicationOption.DefaultEncoding);
    // Callers go on (close the tab, say) only after a save: one the user declined must stop them.
    if (!SaveFile(fileName, encoding))
        throw EVgError(QStringLiteral("ファイル \"%1\" は保存されませんでした。").arg(fileName));
}

void TQueryContentForm::LoadFile(const QString& fileName, TTextEncoding encoding)
{
    TTextEncoding found = encoding;
    QString text;
    bool failed = false;
    // `found` goes in as the requested encoding and comes back as the one used, which
    // FileIdentityChanged records.
    LoadTextFile(fileName, found, true, text, failed);
    if (failed)
        throw EVgError(QStringLiteral("ファイル \"%1\" を読み込めません。").arg(fileName));
    // SaveFile turns each LF of the editor text back into this break, so a file keeps its
    // line-break style.
    m_lineBreak = LineBreakOf(text);
    ReplaceActiveText(text);
    // The load cannot be undone, so undo never gives back the previous document's text.
    ActiveEditor()->document()->clearUndoRedoStacks();
    FileIdentityChanged(fileName, found);
}

bool TQueryContentForm::SaveFile(const QString& fileName, TTextEncoding encoding)
{
    QString text = TextOf(ActiveEditor());
    // With a CR LF file, "a\nb" is written as "a\r\nb".
    if (m_lineBreak != QStringLiteral("\n"))
        text.replace(u'\n', m_lineBreak);
    QString unencodable;
    bool written = SaveTextFile(fileName, text, encoding, &unencodable);
    // The first write lists the characters the encoding cannot hold; only if the user agrees does
    // the second write run, with the final argument true, and put "?" in their place. A refusal
    // returns false, and SaveToFile turns that into an error.
    if (!written && !unencodable.isEmpty()) {
        // Only the name shown in the question falls back to Shift_JIS; the write itself still uses
        // `encoding`.
        const TTextEncoding shown = encoding == teAutoDetect || encoding >= TextEncodingCount ? teShiftJIS : encoding;
        if (!ConfirmYesNo(QStringLiteral("%1 では保存できない文字があります: %2\n"
                                         "これらの文字を \"?\" に置き換えて \"%3\" に保存しますか？")
                              .arg(EncodingName(shown), unencodable, fileName)))
            return false;
        written = SaveTextFile(fileName, text, encoding, nullptr, true);
    }
    if (!written)
        throw EVgError(QStringLiteral("ファイル \"%1\" に保存できません。").arg(fileName));
    FileIdentityChanged(fileName, encoding);
    return true;
}

void TQueryContentForm::FileIdentityChanged(const QString& fileName, TTextEncoding encoding)
{
    m_fileName = fileName;
    m_fileTitle = QFileInfo(fileName).fileName();
    m_fileEncoding = encoding;
    // Clears the modified flag of both views and of the base, so the tab caption refreshed below
    // no longer shows the document as changed.
    SetModified(false);
    if (TContentTabSheet* tab = TabSheet()) {
        tab->SetTitle(m_fileTitle);
        tab->RefreshCaption();
    }
}

// --- SQL to run -------------------------------------------------------------------------------

void TQueryContentForm::PrepareSQL()
{
    TBaseQueryForm::PrepareSQL();
    // m_prepareWhole is true only during ExecuteAll.
    if (m_prepareWhole) {
        PrepareWholeSQL();
        return;
    }
    TVgEditor* editor = ActiveEditor();
    const QString selected = SelectedText(editor);
    // With no selection the whole active text is run.
    SetSQL(ApplyParameters(selected.isEmpty() ? TextOf(editor) : selected));
}

void TQueryContentForm::PrepareWholeSQL()
{
    SetSQL(ApplyParameters(TextOf(ActiveEditor())));
}

void TQueryContentForm::ExecuteAll()
{
    // The base's one execution sequence, with the whole text in place of the selection.
    m_prepareWhole = true;
    // The flag is reset on both the normal and the throwing path, so later runs use the selection
    // again.
    try {
        ExecuteQuery();
    } catch (...) {
        m_prepareWhole = false;
        throw;
    }
    m_prepareWhole = false;
}

void TQueryContentForm::ShowResult()
{
    TBaseQueryForm::ShowResult();
    // Showing the result changes the panel height, so a split view is set back to two halves.
    if (IsEditorSplit())
        SetLowerHeight(m_sqlEditorSplitter, m_editorMainPanel->height(), Half(m_editorMainPanel->height()));
}

void TQueryContentForm::SetSQLText(const QString& text)
{
    ReplaceActiveText(text);
}

void TQueryContentForm::ReplaceActiveText(const QString& text)
{
    // Through a cursor, so that a second view on the same text keeps its own layout.
    TVgEditor* editor = ActiveEditor();
    QTextCursor cursor(editor->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
    // After each full replacement the caret starts at the beginning.
    editor->moveCursor(QTextCursor::Start);
}

QString TQueryContentForm::TextOf(const TVgEditor* editor)
{
    return TDocumentTextMirror::ReadWhole(editor->document());
}

// --- editor views -----------------------------------------------------------------------------

TVgEditor* TQueryContentForm::ActiveEditor()
{
    // When unsplit this is always the first view, whatever m_lastEditor holds; while split a null
    // m_lastEditor falls back to the first view.
    if (!IsEditorSplit())
        return m_sqlEditor;
    if (!m_lastEditor)
        m_lastEditor = m_sqlEditor;
    return m_lastEditor;
}

void TQueryContentForm::FocusEditor()
{
    TVgEditor* editor = ActiveEditor();
    if (editor->isVisible() && editor->isEnabled() && editor->focusPolicy() != Qt::NoFocus)
        editor->setFocus();
}

bool TQueryContentForm::IsEditorSplit() const
{
    const QList<int> sizes = m_sqlEditorSplitter->sizes();
    // A lower pane dragged down to 0 pixels also counts as unsplit.
    return sizes.size() > 1 && sizes[1] > 0;
}

void TQueryContentForm::SplitEditor()
{
    if (IsEditorSplit())
        return;
    const int height = m_editorMainPanel->height();
    SetLowerHeight(m_sqlEditorSplitter, height, Half(height));
    // Makes the second view show the first view's text.
    m_secondEditor->AttachTo(m_sqlEditor);
    // The second view continues where the first one ends.
    m_secondEditor->SetTopRow(m_sqlEditor->TopRow() + m_sqlEditor->VisibleRowCount());
}

void TQueryContentForm::UnsplitEditor()
{
    if (!IsEditorSplit())
        return;
    SetLowerHeight(m_sqlEditorSplitter, m_editorMainPanel->height(), 0);
    // Once the second view is hidden, commands go to the first view again.
    m_lastEditor = m_sqlEditor;
}

// --- caret text -------------------------------------------------------------------------------

int TQueryContentForm::CaretCharIndex()
{
    return ActiveEditor()->textCursor().position();
}

QString TQueryContentForm::WordBeforeCaret(int index)
{
    // `index` counts UTF-16 units of the active view's whole text, as caret positions do.
    return WordBeforeIndex(TextOf(ActiveEditor()), index);
}

QString TQueryContentForm::QualifiedWordBeforeCaret(int index)
{
    return QualifiedWordBeforeIndex(TextOf(ActiveEditor()), index);
}

bool TQueryContentForm::IsDotBeforeCaret(int index)
{
    return IsDotBeforeIndex(TextOf(ActiveEditor()), index);
}

// --- event handlers ---------------------------------------------------------------------------

void TQueryContentForm::SQLEditorEnter(TVgEditor* editor)
{
    m_lastEditor = editor;
}

void TQueryContentForm::SQLEditorChange()
{
    // Every edit marks the statements as stale.
    m_statementsStale = true;
    // The list narrows once the typing pauses.
    if (m_currentProposal && m_currentProposal->isVisible())
        m_proposalFilterTimer->start();
    // With this option set, any edit hides the results of the last run.
    if (ApplicationOption.QueryCloseResultBoforeEdit)
        SetResultPaneVisible(false);
    if (TContentTabSheet* tab = TabSheet())
        tab->RefreshCaption();
}

void TQueryContentForm::SQLEditorDblClick(TVgEditor* editor)
{
    editor->SelectTokenFromCaret();
}

void TQueryContentForm::SQLEditorDropFiles(const QStringList& files)
{
    // Dropped files open as documents of their own; nothing is inserted into the text.
    if (MainFormIntf)
        MainFormIntf->OpenQueryFiles(files);
}

bool TQueryContentForm::eventFilter(QObject* watched, QEvent* event)
{
    const bool editor = watched == m_sqlEditor || watched == m_secondEditor;
    if (editor && event->type() == QEvent::FocusIn)
        SQLEditorEnter(static_cast<TVgEditor*>(watched));
    if (editor && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The key-down handler is asked first; if either handler returns true the key is consumed
        // and the view never sees it.
        if (SQLEditorKeyDown(key) || SQLEditorKeyPress(key))
            return true;
    }
    // The focus moving to another control closes a pop-up; the window losing activation (to
    // the pop-up itself, or another program) does not.
    if (editor && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            HideProposal();
    }
    // A viewport is recognised by its parent being one of the two views.
    auto* owner = qobject_cast<TVgEditor*>(watched->parent());
    const bool viewport = owner && (owner == m_sqlEditor || owner == m_secondEditor) && watched == owner->viewport();
    if (viewport && event->type() == QEvent::MouseButtonPress)
        HideProposal();
    if (viewport && event->type() == QEvent::DragEnter && !MainFormIntf
        && static_cast<QDragEnterEvent*>(event)->mimeData()->hasUrls()) {
        // Without a main window there is nobody to open dropped files.
        event->ignore();
        return true;
    }
    // Every event not consumed above still goes on to the base's filter.
    return TBaseQueryForm::eventFilter(watched, event);
}

void TQueryContentForm::showEvent(QShowEvent* event)
{
    TBaseQueryForm::showEvent(event);
    // Showing the document puts the focus in the active view, but only if that view is visible,
    // enabled and focusable.
    FocusEditor();
}

void TQueryContentForm::hideEvent(QHideEvent* event)
{
    // The document closes or another tab comes to the front.
    HideProposal();
    TBaseQueryForm::hideEvent(event);
}
