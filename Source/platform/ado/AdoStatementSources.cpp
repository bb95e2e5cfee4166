/*
 * Builds statement sources for a dataset whose statements are the driver's own, wrapped so that
 * only Execute differs. Execute runs the command text with a captured list of values bound in
 * place of the values the caller passed. Every other call goes straight to the wrapped statement.
 */
#include "platform/ado/AdoStatementSources.h"

namespace {

// Forwards everything to the driver's statement and changes only what Execute runs.
class TRedirectedStatement : public TAdoDriverStatement {
public:
    using TRun = std::function<bool(TAdoDriverStatement&, const QString&)>;
    TRedirectedStatement(std::unique_ptr<TAdoDriverStatement> inner, TRun run)
        : m_inner(std::move(inner)), m_run(std::move(run))
    {
    }
    // The values the dataset passes are dropped; m_run decides what gets bound.
    bool Execute(const QString& sql, const QVariantList&) override { return m_run(*m_inner, sql); }
    void Prepare(const QString& sql) override { m_inner->Prepare(sql); }
    void ExecuteCatalog(const TAdoCatalogCall& call) override { m_inner->ExecuteCatalog(call); }
    qint64 RowsAffected() override { return m_inner->RowsAffected(); }
    std::vector<TAdoFieldDef> Columns() override { return m_inner->Columns(); }
    int Fetch(TAdoRowStore& store, int maxRows) override { return m_inner->Fetch(store, maxRows); }
    void Cancel() override { m_inner->Cancel(); }
    void ForgetCancel() override { m_inner->ForgetCancel(); }
    void Close() override { m_inner->Close(); }

private:
    std::unique_ptr<TAdoDriverStatement> m_inner;
    TRun m_run;
};

} // namespace

namespace AdoStatementSources {

TAdoDataSet::TStatementSource WithParameters(const QVariantList& parameters)
{
    // The list is copied into both lambdas, so each statement the source creates binds the values
    // as they were when WithParameters was called.
    return [parameters](TAdoDriverConnection& driver) -> std::unique_ptr<TAdoDriverStatement> {
        return std::make_unique<TRedirectedStatement>(
            driver.CreateStatement(),
            [parameters](TAdoDriverStatement& statement, const QString& sql) {
                return statement.Execute(sql, parameters);
            });
    };
}

} // namespace AdoStatementSources
