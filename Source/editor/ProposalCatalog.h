#pragma once
// Where the completion pop-up reads the target database's catalog: schemas, tables of a type
// per schema, the column names a probe query would return. Every read raises on failure
// (no connection, a rowset the provider refuses, a probe the server rejects); the completion
// driver guards each step.
#include "Common/VgError.h"

#include <QString>
#include <QStringList>

#include <vector>

// A read of a catalog that answers later: what was asked for is on its way.
class ECatalogPending : public EVgError {
public:
    ECatalogPending() : EVgError(QStringLiteral("データベースの情報を読み込んでいます。")) {}
};

enum class TCatalogObjectType { BaseTable, View, Synonym };

struct TCatalogObjectName {
    QString Schema;
    QString Name;
};

class TProposalCatalog {
public:
    virtual ~TProposalCatalog() = default;
    // Schema names; raises when the provider has no schemata rowset.
    virtual QStringList Schemata() = 0;
    // Tables of a type in a schema; every schema for an empty one.
    virtual std::vector<TCatalogObjectName> Tables(TCatalogObjectType type, const QString& schema) = 0;
    // The schema whose objects are offered before a schema is typed; empty means all.
    virtual QString DefaultSchema() = 0;
    // The column names of a query, from preparing and describing it; the query never runs.
    virtual QStringList ProbeColumns(const QString& sql) = 0;
    // The server's name, for the quoting of names the probes hold.
    virtual QString DbmsName() = 0;
};
