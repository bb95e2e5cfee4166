#pragma once
#include <QString>
#include <QStringList>

class TQueryContentForm;

// What the documents and the tool windows may ask of the main window. The main window sits in
// the top library; the windows below it reach it only through this interface.
class IMainForm {
public:
    virtual ~IMainForm() = default;
    // Opens the file as a query document; a file that is open already only gets its tab
    // activated.
    virtual void OpenQueryFile(const QString& path) = 0;
    // OpenQueryFile for each path, in list order (files dropped on an editor).
    virtual void OpenQueryFiles(const QStringList& paths) = 0;
    // Opens the file and selects the first hit of the phrase after the caret (text search).
    virtual void OpenQueryFileAndFind(const QString& path, const QString& phrase) = 0;
    // A new query tab counting the rows of the table or view, run at once (database explorer).
    virtual void OpenRecordCount(const QString& schema, const QString& name) = 0;
    // A new table window on the table, view or synonym, captioned with its name; with execute
    // its rows are read at once (database explorer: open all rows / open with conditions).
    virtual void OpenTableContent(const QString& schema, const QString& name, bool execute) {}
    // A new procedure window on the stored procedure, captioned with its name; with execute it
    // runs at once (database explorer: run stored procedure).
    virtual void OpenProcContent(const QString& schema, const QString& name, bool execute) {}
    // The history explorer's focused entry in a new query tab "履歴%d" (the open-history command).
    virtual void OpenQueryFromHistory() = 0;
    // The query document of the active tab, or nullptr (none, or another kind of tab).
    virtual TQueryContentForm* GetActiveQueryForm() const { return nullptr; }
    // Shows the state of the active document in the status bar (after a tool window opened one).
    virtual void UpdateStatusBar() {}
};

// The main window while it exists, else nullptr.
extern IMainForm* MainFormIntf;
