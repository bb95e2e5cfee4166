#include "core/ProjectFileCheck.h"

#include "Common/VgError.h"
#include "Common/VgFormat.h"
#include "core/MainDataSupport.h"
#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoConnectionString.h"
#include "platform/ado/AdoDataSet.h"
#include "platform/ado/AdoError.h"

#include <QFileInfo>

namespace {

// The tables and columns every project has had; PROJECT_FILE is left out, since opening adds
// it to older projects.
struct TProjectTable {
    const char* Name;
    const char* Columns;
};
const TProjectTable kProjectTables[] = {
    {"PROJECT_INFO", "ProjectID, ProjectDirectory, ConnectionString"},
    {"DBEXP_FVRT", "ObjectName, ObjectType, SchemaName"},
    {"HTEXP_HSTRY", "HistoryID, SQL, ExecuteTime"},
};

// SQLite's "file is not a database", and its refusal to read a file whose last writer died in
// the middle of a transaction (the journal left behind must be rolled back first).
constexpr int kSqliteNotADatabase = 26;
constexpr int kSqliteReadonlyRollback = 776;

[[noreturn]] void ThrowNotAProject(const QString& path)
{
    throw EVgError(VgFormat(QStringLiteral("%s はプロジェクトファイルではありません。"), {path}));
}

void OpenFile(TAdoConnection& connection, const QString& path, bool readOnly)
{
    TAdoConnectionString text(SqliteFileConnectionString(path));
    if (readOnly)
        text.SetValue(QStringLiteral("Mode"), QStringLiteral("Read"));
    connection.SetConnectionString(text.ToString());
    connection.Open();
}

} // namespace

void CheckProjectFile(const QString& path)
{
    TAdoConnection connection;
    try {
        OpenFile(connection, path, true);
    } catch (const EAdoError& error) {
        if (QFileInfo(path).isFile() && (error.NativeError() & 0xFF) == kSqliteNotADatabase)
            ThrowNotAProject(path);
        if (error.NativeError() != kSqliteReadonlyRollback)
            throw;
        // A program killed while writing (this one too): the connection that may write rolls the
        // cut-short transaction back as it opens, as any would, and the file reads as before it.
        OpenFile(connection, path, false);
    }
    for (const TProjectTable& table : kProjectTables) {
        TAdoDataSet probe;
        probe.SetConnection(&connection);
        probe.SetCommandText(QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(QLatin1String(table.Columns),
                                                                                 QLatin1String(table.Name)));
        try {
            probe.Open();
        } catch (const EVgError&) {
            ThrowNotAProject(path);
        }
    }
}
