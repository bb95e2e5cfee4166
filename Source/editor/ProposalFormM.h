#pragma once
// The pop-up under the caret that offers candidates to insert into a query editor: a small
// window that never takes the focus, a two-column list, and the insertion of the chosen text.
// The query document decides when it opens and steers it with the editor's keys; the pop-up
// never reads the editor's text by itself.
#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTreeView>
#include <QWidget>

#include <vector>

#include "platform/editorpack/OleddEditor.h"

class QSizeGrip;

// Colours of the "Type" column.
inline const QColor kProposalKeywordColor{0x26, 0x49, 0x9D};
inline const QColor kProposalSchemaObjectColor{0x22, 0x8B, 0x22};
inline const QColor kProposalAliasColor{0xFF, 0x45, 0x00};
inline const QColor kProposalColumnColor{0x19, 0x2F, 0x60};

// The list's rows. An invalid colour is drawn in the window-text colour.
class TProposalListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : NodeCount(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override;

protected:
    virtual int NodeCount() const = 0;
    virtual QString CellText(int row, int column) const = 0;
    virtual QColor CellColor(int row, int column) const = 0;
};

// The node records of one pop-up: TRecord offers CellText(column) and CellColor(column).
template <class TRecord>
class TProposalNodes : public TProposalListModel {
public:
    using TProposalListModel::TProposalListModel;
    // A fill goes between BeginFill and EndFill: the view takes the new rows at once.
    void BeginFill()
    {
        beginResetModel();
        m_nodes.clear();
    }
    void Add(TRecord record) { m_nodes.push_back(std::move(record)); }
    void EndFill() { endResetModel(); }
    void Reserve(size_t count) { m_nodes.reserve(count); }
    const TRecord& Node(int row) const { return m_nodes[size_t(row)]; }
    int Count() const { return int(m_nodes.size()); }

protected:
    int NodeCount() const override { return Count(); }
    QString CellText(int row, int column) const override { return m_nodes[size_t(row)].CellText(column); }
    QColor CellColor(int row, int column) const override { return m_nodes[size_t(row)].CellColor(column); }

private:
    std::vector<TRecord> m_nodes;
};

class TProposalForm : public QWidget {
    Q_OBJECT
public:
    explicit TProposalForm(QWidget* parent = nullptr);
    ~TProposalForm() override;

    // The text to insert for the focused row; empty when no row is focused.
    virtual void GetSelectedText(QString& text);
    // Rebuilds the list for a prefix.
    virtual void UpdateList(const QString& prefix);
    // Serves `editor`: fills the list for the prefix and shows the window when it holds a row.
    // The caller places the window first and gives the focus back to the editor afterwards.
    virtual void Execute(TOleddEditor* editor, const QString& prefix);
    // Fills the list again; the window stays as it is, also when nothing matches.
    virtual void RefreshList(const QString& prefix);
    // Hides the window and puts the focused row's text in place of the editor's selection.
    virtual void Accept();

    QTreeView* ProposalListView() const { return m_proposalListView; }
    TOleddEditor* TargetEditor() const { return m_targetEditor; }
    // The focused row, -1 when none.
    int FocusedRow() const;

protected:
    void SetListModel(TProposalListModel* model);
    // Makes the first row the focused and selected one, when there is one.
    void FocusFirstRow();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ProposalListViewKeyPress(int key);
    void ProposalListViewDblClick();
    void ProposalListViewExit();
    void ProposalListViewResize();
    // Gives the editor the focus and hands it a key, as if typed there.
    void PostKeyToEditor(int key);

    QTreeView* m_proposalListView = nullptr;
    QSizeGrip* m_sizeGrip = nullptr;
    QPointer<TOleddEditor> m_targetEditor;
    bool m_handingKeyToEditor = false;
};

// The text's lines, cut at CR LF, LF or CR; a break at the very end starts no further line.
QStringList SplitProposalLines(const QString& text);

// Where a pop-up of `size` opens under a caret row that starts at `caretTop` (screen
// coordinates) and is rowHeight high, on a screen whose usable area is `screen`: below the
// row; above it when it would reach past the screen's bottom; shifted left when it would reach
// past the right edge, so that its right edge meets the screen's.
QPoint ProposalPosition(QPoint caretTop, int rowHeight, QSize size, const QRect& screen);
