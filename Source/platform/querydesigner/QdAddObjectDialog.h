#pragma once
#include "platform/querydesigner/QdMetadata.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QTabWidget;

// "オブジェクトを作成": the tables and views of the container on two pages, narrowed to a schema,
// added to the diagram by the button (or a double-click) while the window stays open.
class TQdAddObjectDialog : public QDialog {
    Q_OBJECT
public:
    TQdAddObjectDialog(const std::vector<TQdMetadataObject>& objects, bool addRelations, QWidget* parent);

    QComboBox* SchemaFilter() const { return m_schema; }
    QTabWidget* Pages() const { return m_pages; }
    QListWidget* List(TQdObjectKind kind) const { return kind == TQdObjectKind::View ? m_views : m_tables; }
    QCheckBox* AddRelationsBox() const { return m_addRelations; }
    QPushButton* AddButton() const { return m_add; }

signals:
    // The objects selected on the current page, and whether links follow their foreign keys.
    void AddRequested(const std::vector<TQdObjectName>& objects, bool addRelations);

private:
    void FillLists();
    void AddSelected();
    QListWidget* CurrentList() const;

    const std::vector<TQdMetadataObject>& m_objects;
    QComboBox* m_schema;
    QTabWidget* m_pages;
    QListWidget* m_tables;
    QListWidget* m_views;
    QCheckBox* m_addRelations;
    QPushButton* m_add;
};
