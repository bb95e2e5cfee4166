#pragma once
#include "platform/querydesigner/QdMetadata.h"
#include "platform/querydesigner/QdQuery.h"

#include <QIcon>
#include <QList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QGraphicsScene;
class QMenu;
class QGraphicsView;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TQdSourceBox;

// The designer's surface: the metadata tree (database, schema, テーブル/ビュー, objects), the
// diagram with a box per data source and a line per link, and the column grid. It edits one
// TQdQuery and says so with QueryChanged; the SQL is the window's business.
class TQdSurface : public QWidget {
    Q_OBJECT
public:
    TQdSurface(TQdMetadataContainer& container, QWidget* parent = nullptr);
    ~TQdSurface() override;

    // How a field of a box is written in the grid's expressions, and the SELECT whose field
    // names give an object's fields.
    void SetFieldExpression(std::function<QString(const TQdDataSource&, const QString&)> expression);
    void SetSelectAll(std::function<QString(const TQdObjectName&)> selectAll);
    // What expressions call a box (its alias or its object name, as the SQL writes it).
    void SetSourceReference(std::function<QString(const TQdDataSource&)> reference);
    // The tree's images, by the database explorer's numbering (database 1, schema 2, the table
    // and view folders 4 and 5, a table 8, a view 9).
    void SetImageList(const QList<QIcon>& images) { m_images = images; }
    // Where a failure to read an object's fields is shown (the box is not added then).
    void SetErrorReporter(std::function<void(const QString&)> report) { m_reportError = std::move(report); }
    // Whether an added box gets links for its foreign keys to the boxes already there.
    void SetAddRelations(bool on) { m_addRelations = on; }

    const TQdQuery& Query() const { return m_query; }
    void SetQuery(const TQdQuery& query);
    // Rebuilds the tree from the container (the objects of a folder are made when it opens).
    void RefreshTree();

    // Adds a box for the object, as a double-click or a drop on the diagram does.
    void AddObject(const TQdObjectName& object);
    void RemoveSource(int id);
    // The inner join of the two fields (a field dropped on another box's field).
    void LinkFields(int left, const QString& leftField, int right, const QString& rightField);
    void RemoveLink(std::size_t index);
    // Ticks or clears a field of a box: a ticked field has an output row in the grid.
    void SetFieldOutput(int source, const QString& field, bool output);
    bool IsFieldOutput(int source, const QString& field) const;
    // "リンク プロパティ" of the link: outer joins and a join expression written by hand.
    void EditLink(std::size_t index);
    // "データソース プロパティ" of a box: its alias.
    void EditSource(int id);
    // Another alias for a box (empty: none); the grid rows naming the box follow. A name that
    // another box already goes by is refused with the error shown, and false.
    bool SetSourceAlias(int id, const QString& alias);
    // "オブジェクトを作成": tables and views picked from a list, with or without their links.
    void ShowAddObjectDialog();
    void AddObjects(const std::vector<TQdObjectName>& objects, bool addRelations);

    // The context menus, made for the caller to show and delete: a link's (its properties,
    // removal), a box's (its properties, removal; run once the menu has closed, as they rebuild
    // the box) and the empty diagram's (adding objects).
    QMenu* CreateLinkMenu(std::size_t index, QWidget* parent);
    QMenu* CreateSourceMenu(int id, QWidget* parent);
    QMenu* CreateDiagramMenu(QWidget* parent);
    // The link whose line passes by the point of the diagram's viewport, -1 when none does.
    int LinkAt(const QPoint& viewportPoint) const;

    QTreeWidget* MetadataTree() const { return m_tree; }
    QGraphicsView* Diagram() const { return m_view; }
    QTableWidget* ColumnGrid() const { return m_grid; }
    QCheckBox* DistinctBox() const { return m_distinct; }
    TQdSourceBox* Box(int source) const;

signals:
    void QueryChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillFolder(QTreeWidgetItem* folder);
    void RebuildDiagram();
    void UpdateLinkLines();
    void RebuildGrid();
    void ReadGridRow(int row);
    void Changed();
    void AddObjectWith(const TQdObjectName& object, bool addRelations);
    QString ReferenceOf(const TQdDataSource& source) const;
    QString SourceReference(int id) const;
    QString FieldExpression(int source, const QString& field) const;
    QIcon Image(int index) const { return m_images.value(index); }

    TQdMetadataContainer& m_container;
    TQdQuery m_query;
    std::function<QString(const TQdDataSource&, const QString&)> m_fieldExpression;
    std::function<QString(const TQdObjectName&)> m_selectAll;
    std::function<QString(const TQdDataSource&)> m_sourceReference;
    bool m_addRelations = false;
    QList<QIcon> m_images;
    std::function<void(const QString&)> m_reportError;
    bool m_updating = false;

    QTreeWidget* m_tree;
    QGraphicsScene* m_scene;
    QGraphicsView* m_view;
    QTableWidget* m_grid;
    QCheckBox* m_distinct;
    std::vector<TQdSourceBox*> m_boxes;
    std::vector<class QGraphicsLineItem*> m_lines;
    class QGraphicsTextItem* m_hint;

    friend class TQdSourceBox;

};
