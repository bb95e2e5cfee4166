// The program's entry: the application object, the long-lived windows in their fixed order,
// the main window's start-up routine, the event loop, and the way down in reverse order.
#include "Common/ProcessLocale.h"
#include "core/MainDataM.h"
#include "windows/MainFormM.h"
#include "windows/QuilletApplication.h"
#include "windows/TerminationRequests.h"
#include "editor/CompleteProposalFormM.h"
#include "editor/EditorReplaceFormM.h"
#include "documents/DataSetExportDataM.h"
#include "editor/EditorSearchFormM.h"
#include "editor/TemplateProposalFormM.h"
#include "editor/TextSearchFormM.h"
#include "explorers/DatabaseExplorerFormM.h"
#include "explorers/HistoryExplorerFormM.h"
#include "explorers/QueryDesignerFormM.h"
#include "explorers/QueryExplorerFormM.h"

#include <exception>
#include <memory>
#include <utility>

namespace {

// A long-lived window created once at start and reached through its global for as long as it
// exists.
template <class T>
class TLongLivedInstance {
public:
    template <class... Args>
    explicit TLongLivedInstance(T*& global, Args&&... args)
        : m_global(global), m_instance(std::make_unique<T>(std::forward<Args>(args)...))
    {
        m_global = m_instance.get();
    }
    ~TLongLivedInstance()
    {
        if (m_global == m_instance.get())
            m_global = nullptr;
    }
    TLongLivedInstance(const TLongLivedInstance&) = delete;
    TLongLivedInstance& operator=(const TLongLivedInstance&) = delete;

private:
    T*& m_global;
    std::unique_ptr<T> m_instance;
};

} // namespace

int main(int argc, char* argv[])
{
    EnsureUtf8CType();
    TQuilletApplication app(argc, argv);

    // Created in this order and destroyed in the reverse one, so the data module, which writes
    // the settings and the run log as it goes, outlives every window.
    std::unique_ptr<TMainData> mainData;
    std::unique_ptr<TMainForm> mainForm;
    try {
        mainData = std::make_unique<TMainData>();
        mainForm = std::make_unique<TMainForm>();
    } catch (const std::exception& error) {
        ShowStandardError(error);
        return 1;
    }
    TLongLivedInstance<TQueryExplorerForm> queryExplorerForm(QueryExplorerForm);
    TLongLivedInstance<TDatabaseExplorerForm> databaseExplorerForm(DatabaseExplorerForm);
    TLongLivedInstance<THistoryExplorerForm> historyExplorerForm(HistoryExplorerForm);
    // The dialogs belong to the main window: they stay above it and open on its middle.
    TLongLivedInstance<TEditorSearchForm> editorSearchForm(EditorSearchForm, mainForm.get());
    TLongLivedInstance<TEditorReplaceForm> editorReplaceForm(EditorReplaceForm, mainForm.get());
    TLongLivedInstance<TTextSearchForm> textSearchForm(TextSearchForm);
    TLongLivedInstance<TQueryDesignerForm> queryDesignerForm(QueryDesignerForm);
    // The pop-ups under the caret stay above the main window, which they serve.
    TLongLivedInstance<TCompleteProposalForm> completeProposalForm(CompleteProposalForm, mainForm.get());
    TLongLivedInstance<TTemplateProposalForm> templateProposalForm(TemplateProposalForm, mainForm.get());
    TLongLivedInstance<TDataSetExportData> dataSetExportData(DataSetExportData);

    // SIGTERM, SIGHUP and the end of the desktop session close the main window like its close
    // button.
    TTerminationRequests terminationRequests(mainForm.get());

    mainForm->InitializeWorkspace();
    return app.exec();
}
