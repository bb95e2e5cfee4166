// The database explorer's insertions into the active query document: object and column names
// decorated as the buttons and modifier keys ask, the checked columns, and the tree's double
// click and keys.
#include "explorers/DatabaseExplorerFormM.h"

#include "core/AppUtils.h"
#include "core/MainFormIntf.h"
#include "documents/QueryContentFormM.h"
#include "editor/VgEditor.h"

#include <QToolButton>
#include <QTreeView>

namespace {

struct TDecoration {
    bool Schema;
    bool Table;
    bool Comma;
    bool LineBreak;
};

} // namespace

TQueryContentForm* TDatabaseExplorerForm::InsertionTarget()
{
    // Insertions need an active query document whose editor is visible, enabled and focusable;
    // otherwise they are dropped without notice.
    TQueryContentForm* form = MainFormIntf ? MainFormIntf->GetActiveQueryForm() : nullptr;
    if (!form)
        return nullptr;
    const TVgEditor* editor = form->ActiveEditor();
    const bool canFocus = editor && editor->isVisible() && editor->isEnabled() && editor->focusPolicy() != Qt::NoFocus;
    return canFocus ? form : nullptr;
}

QString TDatabaseExplorerForm::QuoteName(const QString& name) const
{
    // Quoting applies only while the quote button is checked; the modifier keys never turn it on.
    return ExpIncQuoteButton()->isChecked() ? QuoteIdentifier(name) : name;
}

void TDatabaseExplorerForm::InsertText(const QString& text, bool lineBreak)
{
    if (TQueryContentForm* form = InsertionTarget())
        form->ActiveEditor()->InsertText(text, lineBreak);
}

void TDatabaseExplorerForm::InsertLines(const QStringList& lines)
{
    if (TQueryContentForm* form = InsertionTarget())
        form->ActiveEditor()->InsertLines(lines);
}

void TDatabaseExplorerForm::FocusEditor()
{
    // Unlike InsertionTarget, the editor's state is not checked; the document decides whether it
    // can take the focus.
    if (TQueryContentForm* form = MainFormIntf ? MainFormIntf->GetActiveQueryForm() : nullptr)
        form->FocusEditor();
}

void TDatabaseExplorerForm::InsertObjectName(const TDBTreeData& object, Qt::KeyboardModifiers modifiers)
{
    // Each part is quoted separately, so the dot stays outside the quotes.
    QString text = QuoteName(object.ObjectName);
    // An object of the default schema has no schema to write.
    if ((ExpIncSchemaNameButton()->isChecked() || modifiers.testFlag(Qt::ShiftModifier)) && !object.SchemaName.isEmpty())
        text = QuoteName(object.SchemaName) + u'.' + text;
    // Example: "Orders" of "dbo", with the schema and comma buttons on and quoting off, gives
    // "dbo.Orders, ".
    if (ExpIncCommaButton()->isChecked() || modifiers.testFlag(Qt::ControlModifier))
        text += QStringLiteral(", ");
    InsertText(text, ExpIncReturnButton()->isChecked() || modifiers.testFlag(Qt::AltModifier));
}

void TDatabaseExplorerForm::InsertColumnName(const QString& columnName, Qt::KeyboardModifiers modifiers)
{
    // The prefixes are those of the object the list shows, whatever node has the focus now.
    const TDBTreeData* object = ColumnObject();
    if (!object)
        return;
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    QString text = QuoteName(columnName);
    // The table prefix goes on first and the schema before it, so Shift on column "Id" of
    // dbo.Orders gives "dbo.Orders.Id".
    if (ExpIncTableNameButton()->isChecked() || shift)
        text = QuoteName(object->ObjectName) + u'.' + text;
    if ((ExpIncSchemaNameButton()->isChecked() || shift) && !object->SchemaName.isEmpty())
        text = QuoteName(object->SchemaName) + u'.' + text;
    if (ExpIncCommaButton()->isChecked() || modifiers.testFlag(Qt::ControlModifier))
        text += QStringLiteral(", ");
    InsertText(text, ExpIncReturnButton()->isChecked() || modifiers.testFlag(Qt::AltModifier));
}

void TDatabaseExplorerForm::SendCheckedColumns(Qt::KeyboardModifiers modifiers)
{
    const QList<int> checked = m_columnModel->CheckedRows();
    // Checked columns are inserted one by one, each with its own comma and line break as the
    // buttons and keys ask.
    for (int row : checked)
        InsertColumnName(m_columnModel->Column(row).Name, modifiers);
    if (!checked.isEmpty())
        return;
    const QModelIndex current = m_columnTree->currentIndex();
    // With nothing checked the current row is sent instead, but never row 0.
    if (current.isValid() && current.row() > 0)
        InsertColumnName(m_columnModel->Column(current.row()).Name, modifiers);
}

void TDatabaseExplorerForm::TreeViewDblClick(const QModelIndex& index, Qt::KeyboardModifiers modifiers)
{
    const TDBTreeNode* node = m_model->NodeOf(index);
    if (!node || node->Placeholder)
        return;
    const TDBNodeType kind = node->Data.NodeType;
    // Synonyms and folders insert nothing on a double click.
    if (kind != ntTable && kind != ntView && kind != ntProcedure)
        return;
    InsertObjectName(node->Data, modifiers);
    // The editor gets the focus even when nothing could be inserted.
    FocusEditor();
}

bool TDatabaseExplorerForm::TreeViewKeyDown(int key)
{
    if (key != Qt::Key_Insert && key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    const TDBTreeNode* node = FocusedNode();
    if (!node)
        return false;
    const TDBNodeType kind = node->Data.NodeType;
    // The key inserts the bare name, with no buttons, quoting or line break; other kinds just
    // consume the key.
    if (kind == ntTable || kind == ntView || kind == ntProcedure)
        InsertText(node->Data.ObjectName, false);
    return true;
}
