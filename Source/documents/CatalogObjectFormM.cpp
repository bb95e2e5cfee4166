/*
 * Supplies catalog documents with the data module's shared schema rowset and keeps the flag that
 * IsModified reports.
 */
#include "documents/CatalogObjectFormM.h"

#include "core/MainDataM.h"

TAdoDataSet* TCatalogObjectForm::SchemaSource() const
{
    // Null when no data module exists, so callers must check before reading.
    return MainData ? MainData->SchemaDataSet() : nullptr;
}

void TCatalogObjectForm::SetModified(bool value)
{
    TBaseQueryForm::SetModified(value);
    m_modified = value;
}
