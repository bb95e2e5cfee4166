#pragma once
#include "documents/BaseQueryFormM.h"

#include <QString>

class TAdoDataSet;

// A document over one object of the target database's catalog (a table or a procedure): the
// window has no file, is never modified, and reads the object's description from the data
// module's shared schema rowset.
class TCatalogObjectForm : public TBaseQueryForm {
    Q_OBJECT
public:
    using TBaseQueryForm::TBaseQueryForm;

    bool CanLoadFromFile() override { return false; }
    bool CanSaveToFile() override { return false; }
    bool IsModified() override { return m_modified; }
    void SetModified(bool value) override;
    void LoadFromFile(const QString&) override {}
    void SaveToFile(const QString&) override {}

    QString SchemaName() const { return m_schemaName; }
    // The data module's shared schema rowset, which the window reads when it opens its object.
    TAdoDataSet* SchemaSource() const;

protected:
    QString m_schemaName;

private:
    bool m_modified = false;
};
