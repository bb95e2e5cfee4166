/*
 * Lets a dataset open a schema rowset as though it were a statement. AdoOpenSchema installs a
 * statement source on the dataset that builds a TAdoSchemaStatement. The dataset then executes and
 * fetches that statement like any other. Execute fills a TAdoSchemaRowset through the ODBC or
 * SQLite reader, and those readers call back into the statement, as a TAdoSchemaSource, to run
 * their own engine statements. Fetch copies the finished rows into the dataset's row store. The
 * engine statement that is running at a given moment is shared with Cancel under a mutex.
 */
#include "platform/ado/AdoSchema.h"

#include "platform/ado/AdoCellValue.h"
#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoDataSet.h"
#include "platform/ado/AdoError.h"
#include "platform/ado/AdoRowStore.h"
#include "platform/ado/AdoSchemaRowset.h"

#include <mutex>

// Default for driver statements without catalog functions: every catalog request raises a schema
// error instead of returning rows.
void TAdoDriverStatement::ExecuteCatalog(const TAdoCatalogCall&)
{
    ThrowAdoSchemaError(QStringLiteral("このプロバイダーはカタログ関数に対応していません。"));
}

namespace {

// A statement whose execution reads a schema rowset from the engine instead of running text;
// the dataset then fetches the rows as from any statement. Cancel reaches the engine statement
// that runs at that moment.
class TAdoSchemaStatement : public TAdoDriverStatement, private TAdoSchemaSource {
public:
    TAdoSchemaStatement(TAdoDriverConnection& driver, TAdoSchema schema, QVariantList restrictions,
                        QStringList sortFields)
        : m_driver(driver), m_schema(schema), m_restrictions(std::move(restrictions)),
          m_sortFields(std::move(sortFields)), m_rowset(schema)
    {
    }

    bool Execute(const QString&, const QVariantList&) override
    {
        // Each Execute rebuilds the rowset and resets the read position, so executing again reads
        // the catalog afresh instead of appending to the earlier rows.
        m_rowset = TAdoSchemaRowset(m_schema);
        m_next = 0;
        const TAdoSchemaRestrictions restrictions(m_restrictions);
        // The driver decides which reader runs. Both readers get *this, so each query they issue
        // goes through Query or Catalog below and can be cancelled.
        if (m_driver.HasCatalogFunctions())
            ReadOdbcSchema(*this, m_schema, restrictions, m_rowset);
        else
            ReadSqliteSchema(*this, m_schema, restrictions, m_rowset);
        // Sorting happens once, after every row has been read, so the sort fields can order rows
        // that came from several catalog calls.
        m_rowset.SortBy(m_sortFields);
        return true;
    }

    // Gives Columns the schema's field definitions before any Execute; the catalog itself is read
    // only in Execute.
    void Prepare(const QString&) override { m_rowset = TAdoSchemaRowset(m_schema); }
    qint64 RowsAffected() override { return -1; }
    std::vector<TAdoFieldDef> Columns() override { return m_rowset.Defs(); }

    int Fetch(TAdoRowStore& store, int maxRows) override
    {
        int fetched = 0;
        // Copies up to maxRows rows, starting at m_next. For example, 600 rows fetched with
        // maxRows 256 return 256, 256, 88 and then 0.
        for (; fetched < maxRows && m_next < m_rowset.RowCount(); ++fetched, ++m_next) {
            store.BeginRow();
            // Copies one value for each store column, taken from the rowset at the same column
            // index.
            for (int c = 0; c < store.ColumnCount(); ++c)
                StoreValue(store, c, m_rowset.Value(m_next, c));
            store.EndRow();
        }
        return fetched;
    }

    void Cancel() override
    {
        // The lock keeps Run from clearing or replacing m_running during the call. Between engine
        // statements, or once reading is done, there is nothing to cancel and the call does
        // nothing.
        std::lock_guard lock(m_runningMutex);
        if (m_running)
            m_running->Cancel();
    }

    void Close() override {}

private:
    TAdoDriverConnection& Driver() override { return m_driver; }

    std::vector<QVariantList> Query(const QString& sql, const QVariantList& parameters) override
    {
        return Run([&](TAdoDriverStatement& statement) { return statement.Execute(sql, parameters); });
    }

    std::vector<QVariantList> Catalog(const TAdoCatalogCall& call) override
    {
        // ExecuteCatalog reports failure by throwing, so when it returns the lambda returns true
        // and the rows are always read.
        return Run([&](TAdoDriverStatement& statement) {
            statement.ExecuteCatalog(call);
            return true;
        });
    }

    // Runs one engine statement and reads all its rows, each value by position.
    std::vector<QVariantList> Run(const std::function<bool(TAdoDriverStatement&)>& execute)
    {
        // Each call creates its own engine statement and reads it to the end before returning, so
        // readers can make calls one after another, even from inside loops over earlier results.
        std::unique_ptr<TAdoDriverStatement> statement = m_driver.CreateStatement();
        {
            std::lock_guard lock(m_runningMutex);
            m_running = statement.get();
        }
        // release is declared after statement, so its destructor runs first. It clears m_running
        // and closes the statement before the unique_ptr frees it, on a normal return and on an
        // exception from execute or Fetch alike.
        struct TRelease {
            TAdoSchemaStatement& Owner;
            TAdoDriverStatement& Statement;
            ~TRelease()
            {
                std::lock_guard lock(Owner.m_runningMutex);
                Owner.m_running = nullptr;
                Statement.Close();
            }
        } release{*this, *statement};
        std::vector<QVariantList> rows;
        // An execute that returns false gives no rows rather than reading columns.
        if (!execute(*statement))
            return rows;
        const std::vector<TAdoFieldDef> defs = statement->Columns();
        TAdoRowStore store(int(defs.size()));
        // Reads in batches of 256 until Fetch returns 0, then publishes once more.
        while (statement->Fetch(store, 256) > 0)
            store.Publish();
        store.Publish();
        rows.reserve(size_t(store.RowCount()));
        for (int64_t r = 0; r < store.RowCount(); ++r) {
            QVariantList row;
            row.reserve(qsizetype(defs.size()));
            for (int c = 0; c < int(defs.size()); ++c)
                row << AdoCellValue::Value(store, r, c, defs[size_t(c)].DataType);
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // Nulls stay null, all four integer types go in as 64-bit integers, and every other type
    // (strings, dates, ...) is stored as its UTF-8 text.
    static void StoreValue(TAdoRowStore& store, int column, const QVariant& value)
    {
        if (value.isNull()) {
            store.SetNull(column);
            return;
        }
        switch (value.typeId()) {
        case QMetaType::Bool:
            store.SetBool(column, value.toBool());
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            store.SetInt(column, value.toLongLong());
            break;
        case QMetaType::Double:
            store.SetReal(column, value.toDouble());
            break;
        default: {
            const QByteArray text = value.toString().toUtf8();
            store.SetBytes(column, TAdoCellKind::Text, text.constData(), size_t(text.size()));
            break;
        }
        }
    }

    TAdoDriverConnection& m_driver;
    const TAdoSchema m_schema;
    const QVariantList m_restrictions;
    const QStringList m_sortFields;
    TAdoSchemaRowset m_rowset;
    // Index of the next rowset row that Fetch copies.
    size_t m_next = 0;
    std::mutex m_runningMutex;
    // Engine statement owned by the Run call in progress, or null; guarded by m_runningMutex.
    TAdoDriverStatement* m_running = nullptr;
};

} // namespace

void AdoOpenSchema(TAdoConnection& connection, TAdoSchema schema, const QVariantList& restrictions,
                   TAdoDataSet& dataSet, const QStringList& sortFields)
{
    // Closing first keeps the previous statement from staying open under the new source.
    dataSet.Close();
    dataSet.SetConnection(&connection);
    // Execute ignores its text, so the command text is emptied.
    dataSet.SetCommandText(QString());
    // The lambda holds its own copies of schema, restrictions and sortFields, so the caller's
    // lists can change after this call returns.
    dataSet.SetStatementSource([schema, restrictions, sortFields](TAdoDriverConnection& driver) {
        return std::make_unique<TAdoSchemaStatement>(driver, schema, restrictions, sortFields);
    });
    // The source belongs to this open only: a later command text opens as text again.
    struct TForget {
        TAdoDataSet& DataSet;
        ~TForget() { DataSet.SetStatementSource({}); }
    } forget{dataSet};
    // Open runs while the source is set. TForget clears the source when Open returns or throws.
    dataSet.Open();
}
