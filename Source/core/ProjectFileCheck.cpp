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

// SQLite's "file is not a database".
constexpr int kSqliteNotADatabase = 26;

[[noreturn]] void ThrowNotAProject(const QString& path)
{
    throw EVgError(VgFormat(QStringLiteral("%s はプロジェクトファイルではありません。"), {path}));
}

} // namespace

void CheckProjectFile(const QString& path)
{
    TAdoConnectionString text(SqliteFileConnectionString(path));
    text.SetValue(QStringLiteral("Mode"), QStringLiteral("Read"));
    TAdoConnection connection;
    connection.SetConnectionString(text.ToString());
    try {
        connection.Open();
    } catch (const EAdoError& error) {
        if (QFileInfo(path).isFile() && (error.NativeError() & 0xFF) == kSqliteNotADatabase)
            ThrowNotAProject(path);
        throw;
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
