#pragma once
#include "Common/TextFileEncoding.h"
#include "documents/BaseQueryFormM.h"
#include "documents/DocumentTextMirror.h"
#include "documents/QueryParamTable.h"
#include "documents/StatementItemList.h"
#include "editor/ProposalFormM.h"
#include "editor/VgEditor.h"

#include <QMessageBox>
#include <QPointer>
#include <QStringList>

class QKeyEvent;
class QSplitter;
class QTimer;
class TCompleteProposalForm;
class TSQLFountain;
class TVgDataGrid;

// The SQL query document: an SQL text in the SQL editor, optionally shown in two views of the
// one text (split editor), a parameter grid and the result pane. The text is a plain file on
// disk in one of the text encodings, or untitled. It builds the SQL to run from the selection
// or the whole text with the parameter markers replaced, and runs it through the execution
// sequence of its base.
//
// Layout inside EditorPanel: EditorMainPanel (SQLEditor above, SecondEditor below, divided by
// SQLEditorSplitter), then EditorParamSplitter and ParamGrid at the bottom.
class TQueryContentForm : public TBaseQueryForm {
    Q_OBJECT
public:
    explicit TQueryContentForm(QWidget* owner = nullptr);
    ~TQueryContentForm() override;

    // Document operations.
    bool CanLoadFromFile() override { return true; }
    bool CanSaveToFile() override { return true; }
    bool IsModified() override;
    void SetModified(bool value) override;
    void LoadFromFile(const QString& fileName) override;
    void SaveToFile(const QString& fileName) override;
    void ApplyOptions() override;
    void PrepareSQL() override;
    void ShowResult() override;
    // `text` with every parameter marker replaced by its value (QueryContentFormParams.cpp).
    virtual QString ApplyParameters(const QString& text);

    // Reads the file (encoding 0: detected) into the active editor. A file that cannot be read
    // raises an error naming it and leaves the document as it was.
    void LoadFile(const QString& fileName, TTextEncoding encoding);
    // Writes the active editor's text. When the encoding cannot hold some characters the user
    // is asked first; false when they chose not to write. A failed write raises an error naming
    // the file; the old file, the document's file and its modified state stay as they were.
    bool SaveFile(const QString& fileName, TTextEncoding encoding);
    void PrepareWholeSQL();
    // The execution sequence with the whole text, regardless of a selection.
    void ExecuteAll();
    void SetSQLText(const QString& text);

    // The view that commands and insertions use: the main editor, or while split the view
    // that had the focus last.
    TVgEditor* ActiveEditor();
    TVgEditor* LastEditor() const { return m_lastEditor; }
    void FocusEditor();
    void SplitEditor();
    void UnsplitEditor();
    bool IsEditorSplit() const;

    // Parameters (QueryContentFormParams.cpp).
    void DetectParameters();
    void RestoreParamValues();
    void SaveParamValues();
    bool IsParamGridVisible() const;
    void SetParamGridVisible(bool visible);
    QString ParamValues() const { return m_paramValues; }
    TQueryParamTable& ParamDataSet() { return m_paramDataSet; }

    // Editing and search commands (QueryContentFormCommands.cpp), on the active editor. Undo,
    // redo and select-all need no document: they act on the focused control
    // (FocusedEditCommands.h).
    void SpaceIndent();
    void SpaceUnindent();
    void TabIndent();
    void TabUnindent();
    void CommentSelection();
    void UncommentSelection();
    void ConvertToUpper();
    void ConvertToLower();
    void ConvertToHalfWidth();
    void ConvertToFullWidth();
    void ConvertToHiragana();
    void ConvertToKatakana();
    void Find();
    void FindPrevious();
    void FindNext();
    void Replace();
    void GoToLine();
    void ToggleFindHighlight();
    void SplitCommasToLines();
    void FormatSelection();
    void ExpandShortcutAtCaret();

    // Caret text of the active editor; positions count characters of its whole text.
    int CaretCharIndex();
    QString WordBeforeCaret(int index);
    QString QualifiedWordBeforeCaret(int index);
    bool IsDotBeforeCaret(int index);

    // Completion and templates under the caret (QueryContentFormProposal.cpp). Both do
    // nothing while input support is switched off in the settings.
    void ShowCompletion();
    void ShowTemplateProposal();
    void HideProposal();
    void ProposalShowTimerTimer();
    void ProposalFilterTimerTimer();
    // The keys of an editor while a pop-up shows; true when the key is used up.
    bool SQLEditorKeyDown(QKeyEvent* event);
    bool SQLEditorKeyPress(QKeyEvent* event);
    TProposalForm* CurrentProposal() const { return m_currentProposal; }
    const TStatementItemList& StatementList() const { return m_statementList; }
    QTimer* ProposalShowTimer() const { return m_proposalShowTimer; }
    QTimer* ProposalFilterTimer() const { return m_proposalFilterTimer; }

    QString FileName() const { return m_fileName; }
    QString FileTitle() const { return m_fileTitle; }
    TTextEncoding FileEncoding() const { return m_fileEncoding; }

    // Components.
    QWidget* EditorMainPanel() const { return m_editorMainPanel; }
    TVgEditor* SQLEditor() const { return m_sqlEditor; }
    QSplitter* SQLEditorSplitter() const { return m_sqlEditorSplitter; }
    TVgEditor* SecondEditor() const { return m_secondEditor; }
    QSplitter* EditorParamSplitter() const { return m_editorParamSplitter; }
    TVgDataGrid* ParamGrid() const { return m_paramGrid; }
    TSQLFountain* SQLFountain() const { return m_sqlFountain; }

    // Event handlers (both editors share them).
    void SQLEditorEnter(TVgEditor* editor);
    void SQLEditorChange();
    void SQLEditorDblClick(TVgEditor* editor);
    void SQLEditorDropFiles(const QStringList& files);
    void ParamGridEnter();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The whole text of a view exactly as held, line breaks as "\n" (no blank folding).
    static QString TextOf(const TVgEditor* editor);
    // The selection with its line breaks as "\n".
    static QString SelectedText(const TVgEditor* editor);
    void ReplaceSelection(const QString& text);
    void ConvertSelection(quint32 flags);
    static void ShowFindMarks(TVgEditor* editor);
    void ReplaceAll(TVgEditor* editor, const QString& replacement, bool forward, bool confirm);
    // "置換しますか？" about the hit selected in editor.
    static QMessageBox::StandardButton AskReplace(TVgEditor* editor);
    void ReplaceActiveText(const QString& text);
    void CreateEditorLayout();
    void CreateParamGrid();
    TVgEditor* CreateEditor(const QString& name);
    void ApplyEditorOptions(TVgEditor* editor);
    void ApplyFountainOptions();
    void FileIdentityChanged(const QString& fileName, TTextEncoding encoding);
    // Shows the parameter table in the grid, on the table's current row.
    void RefreshParamGrid();
    void ParamGridSetEditText(int col, int row, const QString& value);
    void CreateProposalTimers();
    // Loads the completion pop-up's lists for the caret's statement; true when some catalog
    // data is still on its way.
    bool FillCompletion(TCompleteProposalForm& form);
    void PlaceProposal(TProposalForm& form);
    void CompletionCatalogArrived();

    QWidget* m_editorMainPanel = nullptr;
    TVgEditor* m_sqlEditor = nullptr;
    QSplitter* m_sqlEditorSplitter = nullptr;
    TVgEditor* m_secondEditor = nullptr;
    QSplitter* m_editorParamSplitter = nullptr;
    TVgDataGrid* m_paramGrid = nullptr;
    TSQLFountain* m_sqlFountain = nullptr;
    QPointer<TVgEditor> m_lastEditor;
    TQueryParamTable m_paramDataSet;
    QString m_paramValues;
    QString m_fileName;
    QString m_fileTitle;
    TTextEncoding m_fileEncoding = teAutoDetect;
    // The line break the file uses; a new document is written with CR LF.
    QString m_lineBreak = QStringLiteral("\r\n");
    bool m_prepareWhole = false;
    bool m_fillingParamGrid = false;
    QMetaObject::Connection m_paramGridEnterWatch;
    TStatementItemList m_statementList;
    TDocumentTextMirror m_textMirror; // what the completion splits, kept without re-reading
    QPointer<TProposalForm> m_currentProposal;
    QTimer* m_proposalShowTimer = nullptr;
    QTimer* m_proposalFilterTimer = nullptr;
    QPointer<TVgEditor> m_splitEditor; // whose text StatementList holds
    bool m_statementsStale = true;
    // The caret of a completion that waits for catalog data, -1 when none waits.
    int m_completionWaitingCaret = -1;
};

// The workspace tab of a query document.
class TQueryContentTabSheet : public TContentTabSheet {
    Q_OBJECT
public:
    using TContentTabSheet::TContentTabSheet;
    TContentFormClass FormClass() const override { return ContentFormClassOf<TQueryContentForm>; }
};
