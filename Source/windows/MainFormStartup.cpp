// The main window's start-up routine (splash, layout, lists, the first project) and its close
// handling (the running query, the project, the stored lists and layouts).
#include "windows/MainFormM.h"

#include "core/AppOption.h"
#include "core/AppUtils.h"
#include "core/MainDataM.h"
#include "core/Prompter.h"
#include "windows/QuilletApplication.h"
#include "windows/SplashFormM.h"
#include "documents/BaseQueryFormM.h"
#include "documents/ContentFormM.h"
#include "platform/jpeg/JpegImage.h"

#include <QApplication>
#include <QScopeGuard>

void TMainForm::InitializeWorkspace()
{
    InitializeWorkspace(QApplication::arguments().mid(1));
}

void TMainForm::InitializeWorkspace(const QStringList& arguments)
{
    if (!SplashShown && ApplicationOption.StartShowSplash) {
        SplashForm = new TSplashForm(LoadJpegImage(GetResourceDirectory() + QStringLiteral("splash.jpg")), this);
        SplashForm->ShowFading(1000);
        SplashShown = true;
    }

    // A failing step ends the routine there; the window stays up with what was done so far.
    try {
        // Dock layout: the stored "DockingLayout" or the default arrangement of the query,
        // database and history explorers, with drawing held so that the window appears once,
        // in its final layout. Until the layout is stored, the default arrangement.
        {
            setUpdatesEnabled(false);
            const auto release = qScopeGuard([this] { setUpdatesEnabled(true); });
            DockToolWindows();
            show();
            RestoreDockLayout();
        }

        // Toolbars after the dock state (which holds them too), so that the string wins.
        if (ApplicationOption.ViewToolBarLayout.isEmpty())
            ShowDefaultToolBars();
        else
            ApplyToolBarLayout(ApplicationOption.ViewToolBarLayout);
        LoadShortCuts();
        LoadRecentHistories();
        ApplyOptions();
        UpdateCaption();

        if (!arguments.isEmpty())
            OpenProjectFromCommandLine(arguments.constFirst());
        else if (ApplicationOption.StartAutoOpenProject)
            OpenLastProject();
        else
            NewProject();
    } catch (const std::exception& error) {
        ShowStandardError(error);
    }
}

TBaseQueryForm* TMainForm::BusyQueryForm() const
{
    for (TContentTabSheet* tab : ContentTabs()) {
        auto* form = qobject_cast<TBaseQueryForm*>(tab->Form());
        if (form && form->Busy())
            return form;
    }
    return nullptr;
}

void TMainForm::FormCloseQuery(QObject*, bool& CanClose)
{
    if (!QueryRunning()) {
        bool cancelled = false;
        CloseProject(cancelled);
        CanClose = !cancelled;
        return;
    }
    // A run unwinds through the executor's wait, its document and the execute command; the
    // window closes only after that, so nothing they use is freed under them.
    CanClose = false;
    if (m_closeAfterRun)
        return;
    if (!MainData->Idle()
        && Prompter().Message(QStringLiteral("クエリを実行中です。キャンセルしますか？"), QMessageBox::Warning,
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
               != QMessageBox::Yes)
        return;
    m_closeAfterRun = true;
    const QPointer<TMainForm> window(this);
    auto closeWindow = [window] {
        if (!window)
            return;
        window->m_closeAfterRun = false;
        window->close();
    };
    if (TBaseQueryForm* busy = BusyQueryForm()) {
        // The document cancels what runs and calls back once its run has returned and its
        // result waits no more; the window's own close is posted from there, so the document is
        // off the stack when its tab goes.
        busy->RequestClose([window, closeWindow] {
            if (window)
                QMetaObject::invokeMethod(window, closeWindow, Qt::QueuedConnection);
        });
    } else {
        MainData->CancelExecute();
        QMetaObject::invokeMethod(this, closeWindow, Qt::QueuedConnection);
    }
}

void TMainForm::FormClose(QObject*)
{
    // A failing step leaves the rest undone; the window closes all the same, and the data
    // module still writes the settings when it goes.
    try {
        MainData->Disconnect();
        MainData->CloseProject();
        SaveShortCuts();
        SaveRecentHistories();
        ApplicationOption.ViewQueryExplorerVisible = IsToolWindowShown("QueryExplorerForm");
        ApplicationOption.ViewDatabaseExplorerVisible = IsToolWindowShown("DatabaseExplorerForm");
        ApplicationOption.ViewHistoryExplorerVisible = IsToolWindowShown("HistoryExplorerForm");
        ApplicationOption.ViewToolBarLayout = ToolBarLayoutString();
        SaveDockLayout();
    } catch (const std::exception& error) {
        ShowStandardError(error);
    }
}
