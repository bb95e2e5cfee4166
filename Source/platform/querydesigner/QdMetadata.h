#pragma once
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

// The designer's metadata container: the tables and views of the target database that the
// designer offers, their field names and their foreign-key relations. It knows no database: an
// event provider, whose handlers the designer window assigns, fills it.

enum class TQdObjectKind { Table, View };

// A database object as the designer names it: schema (empty when the engine has none) and name.
struct TQdObjectName {
    QString Schema;
    QString Name;
    bool operator==(const TQdObjectName& other) const = default;
    bool operator<(const TQdObjectName& other) const
    {
        return Schema != other.Schema ? Schema < other.Schema : Name < other.Name;
    }
};

struct TQdMetadataObject {
    TQdObjectName Name;
    TQdObjectKind Kind = TQdObjectKind::Table;
};

// One foreign key: the referencing object's columns point at the referenced object's columns,
// pair by pair.
struct TQdRelation {
    TQdObjectName Referenced;
    QStringList ReferencedColumns;
    TQdObjectName Referencing;
    QStringList ReferencingColumns;
    bool operator==(const TQdRelation& other) const = default;
};

// The events through which the container reads the database. A handler left empty gives
// nothing (no relations without OnGetTableRelations).
struct TQdEventMetadataProvider {
    std::function<void(std::vector<TQdMetadataObject>& objects)> OnGetTables;
    std::function<void(std::vector<TQdMetadataObject>& objects)> OnGetViews;
    // objectName: the name alone, or the name and its schema.
    std::function<void(const QStringList& objectName, std::vector<TQdRelation>& relations)> OnGetTableRelations;
    std::function<void(const QString& sql, QStringList& fields)> OnGetSQLFieldNames;
};

class TQdMetadataContainer {
public:
    explicit TQdMetadataContainer(TQdEventMetadataProvider& provider) : m_provider(provider) {}

    // Whether a load ran since the container was made or last cleared.
    bool Loaded() const { return m_loaded; }
    // Forgets every object, field list and relation; the next use loads again.
    void Clear();
    // Adds the tables and views of one filter item (an empty schema restricts nothing; schemas
    // compare without letter case) and marks the container loaded. Failures of the handlers
    // reach the caller, with what was loaded before kept.
    void LoadMetadataForFilter(const QString& schema);
    // Sorted by schema, kind and name.
    const std::vector<TQdMetadataObject>& Objects() const { return m_objects; }
    const TQdMetadataObject* Find(const TQdObjectName& name) const;

    // The field names of an object, read once through OnGetSQLFieldNames with a SELECT of the
    // object written by `selectAll`.
    QStringList Fields(const TQdObjectName& name, const std::function<QString(const TQdObjectName&)>& selectAll);
    // The relations the object takes part in, read once through OnGetTableRelations.
    const std::vector<TQdRelation>& Relations(const TQdObjectName& name);

private:
    TQdEventMetadataProvider& m_provider;
    bool m_loaded = false;
    std::vector<TQdMetadataObject> m_objects;
    std::map<TQdObjectName, QStringList> m_fields;
    std::map<TQdObjectName, std::vector<TQdRelation>> m_relations;
};
