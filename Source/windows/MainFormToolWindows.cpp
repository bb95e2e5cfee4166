// The main window's calls into the tool windows (query, database and history explorers), the
// query designer and the connect dialog. Each call site is here so the windows plug in at one
// place; a window that is not built yet is not called.
#include "windows/MainFormM.h"

#include "core/MainDataM.h"
#include "documents/QueryContentFormM.h"
#include "editor/VgEditor.h"
#include "explorers/DatabaseConnFormM.h"
#include "explorers/DatabaseExplorerFormM.h"
#include "explorers/HistoryExplorerFormM.h"
#include "explorers/QueryDesignerFormM.h"
#include "explorers/QueryExplorerFormM.h"

#include <QApplication>
#include <QDockWidget>
#include <QTextCursor>
#include <memory>

void TMainForm::QueryExplorerSetRoot(const QString& folder)
{
    if (QueryExplorerForm)
        QueryExplorerForm->SetRoot(folder);
}

void TMainForm::QueryExplorerClearRoot()
{
    if (QueryExplorerForm)
        QueryExplorerForm->ClearRoot();
}

QString TMainForm::QueryExplorerSelectedFolder() const
{
    return QueryExplorerForm ? QueryExplorerForm->SelectedFolder() : QString();
}

void TMainForm::HistoryExplorerLoadHistory()
{
    if (HistoryExplorerForm)
        HistoryExplorerForm->LoadHistory();
}

void TMainForm::HistoryExplorerCloseHistory()
{
    if (HistoryExplorerForm)
        HistoryExplorerForm->CloseHistory();
}

void TMainForm::HistoryExplorerAddHistory(const QString& sql, const QDateTime& executeTime)
{
    if (HistoryExplorerForm && MainData->IsProjectOpen())
        HistoryExplorerForm->AddHistory(sql, executeTime);
}

QString TMainForm::HistoryExplorerSelectedSQL() const
{
    return HistoryExplorerForm ? HistoryExplorerForm->SelectedSQL() : QString();
}

int TMainForm::HistoryExplorerSelectedHistoryID() const
{
    return HistoryExplorerForm ? HistoryExplorerForm->SelectedHistoryID() : -1;
}

void TMainForm::DatabaseExplorerClearTrees()
{
    if (DatabaseExplorerForm)
        DatabaseExplorerForm->ClearTrees();
}

void TMainForm::DatabaseExplorerClearColumns()
{
    if (DatabaseExplorerForm)
        DatabaseExplorerForm->ClearColumns();
}

// In this order: query, database, history.
void TMainForm::ExplorersApplyOptions()
{
    for (TExplorerForm* explorer : {static_cast<TExplorerForm*>(QueryExplorerForm),
                                    static_cast<TExplorerForm*>(DatabaseExplorerForm),
                                    static_cast<TExplorerForm*>(HistoryExplorerForm)})
        if (explorer)
            explorer->ApplyOptions();
}

void TMainForm::CloseToolWindows()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible() && !window->parentWidget())
            window->close();
}

void TMainForm::DockToolWindows()
{
    DockExplorer(QueryExplorerForm, Qt::LeftDockWidgetArea);
    DockExplorer(DatabaseExplorerForm, Qt::RightDockWidgetArea);
    DockExplorer(HistoryExplorerForm, Qt::RightDockWidgetArea);
    // The database explorer is the tab in front.
    if (DatabaseExplorerForm)
        DatabaseExplorerForm->raise();
}

// A window joins the area's first docked window as a tab, so the right side holds one group.
void TMainForm::DockExplorer(TExplorerForm* form, Qt::DockWidgetArea area)
{
    if (!form || dockWidgetArea(form) != Qt::NoDockWidgetArea)
        return;
    QDockWidget* group = nullptr;
    for (QDockWidget* docked : findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
        if (docked != form && !docked->isFloating() && dockWidgetArea(docked) == area) {
            group = docked;
            break;
        }
    addDockWidget(area, form);
    if (group)
        tabifyDockWidget(group, form);
    else
        resizeDocks({form}, {200}, Qt::Horizontal);
}

void TMainForm::QueryDesignerReset()
{
    if (QueryDesignerForm)
        QueryDesignerForm->Reset();
}

bool TMainForm::QueryDesignerExists() const
{
    return QueryDesignerForm != nullptr;
}

// The connect dialog, made for this one question and gone afterwards whatever happened.
bool TMainForm::AskConnectionString(QString& connectionString)
{
    const std::unique_ptr<TDatabaseConnForm> dialog = std::make_unique<TDatabaseConnForm>(this);
    if (dialog->exec() != QDialog::Accepted)
        return false;
    connectionString = dialog->GetConnectionString();
    return true;
}

// The designer starts from the active editor's selection; its SQL replaces the selection, or
// goes in at the caret when nothing was selected.
void TMainForm::RunQueryDesigner()
{
    TQueryContentForm* form = GetActiveQueryForm();
    if (!QueryDesignerForm || !form || !MainData->IsConnected())
        return;
    QueryDesignerForm->Connection = MainData->ResultConn();
    TVgEditor* editor = form->ActiveEditor();
    QString selected = editor->textCursor().selectedText();
    selected.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    if (QueryDesignerForm->Execute(selected) != 1)
        return;
    QString sql = QueryDesignerForm->GetSQL();
    sql.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QTextCursor cursor = editor->textCursor();
    cursor.insertText(sql);
    editor->setTextCursor(cursor);
    form->FocusEditor();
}

QStringList TMainForm::QueryExplorerSelectedFiles() const
{
    return QueryExplorerForm ? QueryExplorerForm->SelectedPaths() : QStringList();
}

void TMainForm::QueryExplorerDeleteSelected()
{
    if (QueryExplorerForm)
        QueryExplorerForm->DeleteSelected();
}

bool TMainForm::ToolWindowExists(const char* name) const
{
    return findChild<QDockWidget*>(QLatin1String(name), Qt::FindDirectChildrenOnly) != nullptr;
}

// A tool window tabbed behind another still counts as shown (it is not hidden).
bool TMainForm::IsToolWindowShown(const char* name) const
{
    const QDockWidget* dock = findChild<QDockWidget*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    return dock && !dock->isHidden();
}

void TMainForm::ToggleToolWindow(const char* name)
{
    if (QDockWidget* dock = findChild<QDockWidget*>(QLatin1String(name), Qt::FindDirectChildrenOnly))
        dock->setVisible(dock->isHidden());
}
