/*
 * Fills the container through the provider's handlers: objects on request per schema filter, and
 * field names and relations per object on first request. Each stays cached until Clear.
 */
#include "platform/querydesigner/QdMetadata.h"

#include <algorithm>

void TQdMetadataContainer::Clear()
{
    m_loaded = false;
    m_objects.clear();
    m_fields.clear();
    m_relations.clear();
}

void TQdMetadataContainer::LoadMetadataForFilter(const QString& schema)
{
    std::vector<TQdMetadataObject> found;
    // Tables are read first, then views, which are marked View whatever kind the handler gave
    // them.
    if (m_provider.OnGetTables)
        m_provider.OnGetTables(found);
    std::vector<TQdMetadataObject> views;
    if (m_provider.OnGetViews)
        m_provider.OnGetViews(views);
    for (TQdMetadataObject& view : views) {
        view.Kind = TQdObjectKind::View;
        found.push_back(std::move(view));
    }
    m_loaded = true;
    for (TQdMetadataObject& object : found) {
        if (!schema.isEmpty() && object.Name.Schema.compare(schema, Qt::CaseInsensitive) != 0)
            continue;
        // Find matches schema and name exactly, so repeated filters, or an object listed twice,
        // keep only the first copy.
        if (Find(object.Name))
            continue;
        m_objects.push_back(std::move(object));
    }
    // Table sorts before View by enum order, and QString's < is case-sensitive.
    std::stable_sort(m_objects.begin(), m_objects.end(), [](const TQdMetadataObject& a, const TQdMetadataObject& b) {
        if (a.Name.Schema != b.Name.Schema)
            return a.Name.Schema < b.Name.Schema;
        if (a.Kind != b.Kind)
            return a.Kind < b.Kind;
        return a.Name.Name < b.Name.Name;
    });
}

const TQdMetadataObject* TQdMetadataContainer::Find(const TQdObjectName& name) const
{
    for (const TQdMetadataObject& object : m_objects) {
        if (object.Name == name)
            return &object;
    }
    return nullptr;
}

QStringList TQdMetadataContainer::Fields(const TQdObjectName& name,
                                         const std::function<QString(const TQdObjectName&)>& selectAll)
{
    const auto known = m_fields.find(name);
    if (known != m_fields.end())
        return known->second;
    QStringList fields;
    if (m_provider.OnGetSQLFieldNames)
        m_provider.OnGetSQLFieldNames(selectAll(name), fields);   // a failure keeps nothing
    // Empty lists are cached too, so a failed or missing read is not retried until Clear.
    m_fields[name] = fields;
    return fields;
}

const std::vector<TQdRelation>& TQdMetadataContainer::Relations(const TQdObjectName& name)
{
    const auto known = m_relations.find(name);
    if (known != m_relations.end())
        return known->second;
    std::vector<TQdRelation>& relations = m_relations[name];
    if (m_provider.OnGetTableRelations) {
        // The handler gets the name first, then the schema if there is one: {"Orders", "sales"}.
        QStringList objectName{name.Name};
        if (!name.Schema.isEmpty())
            objectName << name.Schema;
        m_provider.OnGetTableRelations(objectName, relations);
    }
    // The reference points into a std::map, whose elements do not move on later inserts, so it
    // stays valid until Clear.
    return relations;
}
