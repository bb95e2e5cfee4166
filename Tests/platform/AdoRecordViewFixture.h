#pragma once
// A record view over a result of one connection, on each engine: the fixture the record view's
// browsing, editing and key tests share.
#include "AdoTestEngines.h"
#include "platform/ado/AdoRecordView.h"

#include <memory>

class AdoRecordViewFixture : public AdoEngineTest {
protected:
    void SetUp() override
    {
        AdoEngineTest::SetUp();
        if (IsSkipped())
            return;
        m_connection = Connect();
    }

    // Runs the statement and shows its rows in a new view (the previous view goes first).
    void Open(const QString& sql, TAdoCursorLocation location = TAdoCursorLocation::Client)
    {
        m_view.reset();
        m_dataSet = std::make_unique<TAdoDataSet>();
        m_dataSet->SetConnection(m_connection.get());
        m_dataSet->SetCursorLocation(location);
        m_dataSet->SetCommandText(sql);
        m_dataSet->Open();
        m_view = std::make_unique<TAdoRecordView>();
        m_view->SetDataSet(m_dataSet.get());
    }

    // Types the text into a field of the first row, posts it, and answers what a statement of its
    // own reads back from the database.
    QString TypeIntoFirstRowAndRead(int field, const QString& typed, const QString& readBack)
    {
        m_view->SetCurrentRow(0);
        m_view->SetFieldValue(field, typed);
        m_view->Post();
        TAdoDataSet check;
        check.SetConnection(m_connection.get());
        check.SetCommandText(readBack);
        check.Open();
        return check.Fields(0)->AsString();
    }

    // The message of the EVgError (the provider's EAdoError included) that call raises ("" when
    // none).
    template <typename Call>
    static QString ErrorOf(Call call)
    {
        try {
            call();
        } catch (const EVgError& error) {
            return error.message();
        }
        return QString();
    }

    std::unique_ptr<TAdoConnection> m_connection;
    std::unique_ptr<TAdoDataSet> m_dataSet;
    std::unique_ptr<TAdoRecordView> m_view;
};
