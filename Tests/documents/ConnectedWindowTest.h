#pragma once
#include "../platform/AdoTestEngines.h"
#include "ScriptedPrompter.h"
#include "core/SQLParser.h"
#include "platform/ado/AdoRecordView.h"

// The windows that work on one connection of each engine: the connection, a prompter that
// answers their questions, and a private folder for the files they write.
class ConnectedWindowTest : public AdoEngineTest {
protected:
    void SetUp() override
    {
        AdoEngineTest::SetUp();
        if (IsSkipped())
            return;
        SetPrompter(&prompter);
        connection = Connect();
        dbms = connection->Property("DBMS Name");
        dir = TestEnv::NewTempDir();
    }
    void TearDown() override
    {
        m_view.reset();
        m_dataSet.reset();
        connection.reset();
        SetPrompter(nullptr);
        AdoEngineTest::TearDown();
    }

    // The rows of a query as a result pane holds them, until the test ends.
    TAdoRecordView& ResultView(const QString& sql)
    {
        m_view.reset();
        m_dataSet = std::make_unique<TAdoDataSet>();
        m_dataSet->SetConnection(connection.get());
        m_dataSet->SetCommandText(sql);
        m_dataSet->Open();
        m_view = std::make_unique<TAdoRecordView>();
        m_view->SetDataSet(m_dataSet.get());
        return *m_view;
    }

    // Runs a script as the program runs a user's: cut into statements by its splitter (a
    // statement, and a string literal inside it, may span lines), each executed in turn.
    void RunScript(const QString& script)
    {
        TSQLParser splitter;
        ConfigureScriptSplitter(splitter);
        splitter.SetSQL(script);
        splitter.Restart();
        splitter.ReadToEnd();
        for (int i = 0; i < splitter.GetStatementCount(); ++i)
            connection->Execute(splitter.GetStatement(i).SQL());
    }

    ScriptedPrompter prompter;
    std::unique_ptr<TAdoConnection> connection;
    QString dbms; // the server's name, as the windows are given it
    QString dir;

private:
    std::unique_ptr<TAdoDataSet> m_dataSet;
    std::unique_ptr<TAdoRecordView> m_view;
};
