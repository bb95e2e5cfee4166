#pragma once
#include "../platform/AdoTestEngines.h"
#include "ScriptedPrompter.h"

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
        dir = TestEnv::NewTempDir();
    }
    void TearDown() override
    {
        connection.reset();
        SetPrompter(nullptr);
        AdoEngineTest::TearDown();
    }

    ScriptedPrompter prompter;
    std::unique_ptr<TAdoConnection> connection;
    QString dir;
};
