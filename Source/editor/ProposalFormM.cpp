/*
 * Builds the frameless candidate window that never takes the focus, with its two-column list, and
 * carries the user's choice back into the target editor. Return, Enter, Escape and double clicks
 * on the list are not acted on here. PostKeyToEditor gives the focus back to the editor and posts
 * Return or Escape to it, so the editor's own handling accepts or closes the window. Accept splits
 * the chosen text into lines and inserts one line or several. The file also holds the free helpers
 * that split lines and place the window.
 */
#include "editor/ProposalFormM.h"

#include "core/FontSubstitution.h"
#include "platform/editorpack/OleddEditor.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSizeGrip>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// The fill colour of the selected row.
const QColor kSelectionColor{0xA3, 0xB9, 0xE0};

// Draws a cell's own colour on the selected row too: the selection only changes the fill.
class TProposalCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant color = index.data(Qt::ForegroundRole);
        // A cell with no colour keeps the palette's HighlightedText, which the constructor sets to
        // the normal text colour.
        if (color.canConvert<QColor>())
            option->palette.setColor(QPalette::HighlightedText, color.value<QColor>());
    }
};

} // namespace

QVariant TProposalListModel::data(const QModelIndex& index, int role) const
{
    // Rows at or past NodeCount give an empty variant.
    if (!index.isValid() || index.row() >= NodeCount())
        return {};
    if (role == Qt::DisplayRole)
        return CellText(index.row(), index.column());
    if (role == Qt::ForegroundRole) {
        const QColor color = CellColor(index.row(), index.column());
        // An invalid colour gives an empty variant, so the view falls back to the palette's text
        // colour.
        return color.isValid() ? QVariant(color) : QVariant();
    }
    return {};
}

TProposalForm::TProposalForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    // The editor keeps the focus while the user types on; the list follows the keys it hands on.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    resize(292, 173);
    m_proposalListView = new QTreeView(this);
    m_proposalListView->setObjectName(QStringLiteral("ProposalListView"));
    m_proposalListView->setHeaderHidden(true);
    m_proposalListView->setRootIsDecorated(false);
    m_proposalListView->setItemsExpandable(false);
    m_proposalListView->setUniformRowHeights(true);
    m_proposalListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_proposalListView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_proposalListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_proposalListView->setAlternatingRowColors(false);
    m_proposalListView->setFont(FixedFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
    QPalette palette = m_proposalListView->palette();
    // Both groups are set because the window is shown without being activated, so the list is
    // often drawn with the Inactive colours.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, kSelectionColor);
        // Selected text keeps the normal text colour instead of being inverted.
        palette.setColor(group, QPalette::HighlightedText, palette.color(group, QPalette::Text));
    }
    m_proposalListView->setPalette(palette);
    m_proposalListView->setItemDelegate(new TProposalCellDelegate(m_proposalListView));
    // The list is watched for keys and focus loss, and its viewport for resizes.
    m_proposalListView->installEventFilter(this);
    m_proposalListView->viewport()->installEventFilter(this);
    connect(m_proposalListView, &QTreeView::doubleClicked, this, [this] { ProposalListViewDblClick(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_proposalListView);
    // The window has no frame: the corner grip resizes it.
    m_sizeGrip = new QSizeGrip(this);
    // Raised above the list; resizeEvent keeps it in the bottom-right corner.
    m_sizeGrip->raise();
}

TProposalForm::~TProposalForm() = default;

void TProposalForm::SetListModel(TProposalListModel* model)
{
    m_proposalListView->setModel(model);
    // The column widths depend on the viewport, so they are set again for the new model.
    ProposalListViewResize();
}

void TProposalForm::GetSelectedText(QString& text)
{
    // The base form offers no text, so Accept only moves the caret.
    text.clear();
}

// The base form builds no list.
void TProposalForm::UpdateList(const QString& prefix) {}

void TProposalForm::Execute(TOleddEditor* editor, const QString& prefix)
{
    m_targetEditor = editor;
    UpdateList(prefix);
    // With no model or no rows, the window is left as it was.
    if (m_proposalListView->model() && m_proposalListView->model()->rowCount() > 0)
        show();
}

void TProposalForm::RefreshList(const QString& prefix)
{
    UpdateList(prefix);
}

int TProposalForm::FocusedRow() const
{
    const QModelIndex current = m_proposalListView->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TProposalForm::FocusFirstRow()
{
    QAbstractItemModel* model = m_proposalListView->model();
    if (!model || model->rowCount() == 0)
        return;
    const QModelIndex first = model->index(0, 0);
    m_proposalListView->setCurrentIndex(first);
    // Under SingleSelection, setting the current index also selects the row.
    m_proposalListView->scrollTo(first);
}

QStringList SplitProposalLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    // Example: "a\r\nb\n" gives [a, b]. The CR LF pair counts as one break, and the final LF
    // leaves start at the end, so no further line follows. Empty text gives an empty list, while a
    // lone "\n" gives one empty line.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

QPoint ProposalPosition(QPoint caretTop, int rowHeight, QSize size, const QRect& screen)
{
    int left = caretTop.x();
    int top = caretTop.y() + rowHeight;
    // Example: caret at (100, 700), row height 16, size 292x173 and a screen of 1920x800. 716 +
    // 173 = 889 passes 800, so top becomes 700 - 173 = 527. The left edge stays at 100.
    if (top + size.height() > screen.y() + screen.height())
        top = caretTop.y() - size.height();
    if (left + size.width() > screen.x() + screen.width())
        left = screen.x() + screen.width() - size.width();
    return {left, top};
}

void TProposalForm::Accept()
{
    // The window is hidden even when there is no editor to insert into.
    hide();
    TOleddEditor* editor = m_targetEditor;
    if (!editor)
        return;
    QString text;
    GetSelectedText(text);
    const QStringList lines = SplitProposalLines(text);
    // One line is inserted as text, and several go in as lines.
    if (lines.size() == 1) {
        editor->InsertText(lines.first());
    } else if (lines.size() > 1) {
        editor->InsertLines(lines);
    } else {
        // Nothing chosen: the word the driver selected stays as typed, the caret after it.
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(cursor.selectionEnd());
        editor->setTextCursor(cursor);
    }
    editor->setFocus();
}

void TProposalForm::PostKeyToEditor(int key)
{
    TOleddEditor* editor = m_targetEditor;
    if (!editor)
        return;
    // The list loses the focus here; the window stays until the editor has the key, so that
    // the editor's handler still finds it showing and accepts or closes it.
    m_handingKeyToEditor = true;
    // While the flag is set, a focus-out the list receives during setFocus does not hide the
    // window.
    editor->setFocus();
    m_handingKeyToEditor = false;
    // Return carries a CR as its text and Escape the ESC character. Because the event is posted,
    // the editor handles it after this returns.
    const QString text = key == Qt::Key_Return ? QStringLiteral("\r") : QString(QChar(0x1B));
    QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
}

void TProposalForm::ProposalListViewKeyPress(int key)
{
    PostKeyToEditor(key);
}

void TProposalForm::ProposalListViewDblClick()
{
    PostKeyToEditor(Qt::Key_Return);
}

void TProposalForm::ProposalListViewExit()
{
    // Any other loss of focus closes the window.
    if (!m_handingKeyToEditor)
        hide();
}

void TProposalForm::ProposalListViewResize()
{
    // Column 0 is fixed at 80 and column 1 takes the viewport width less 100. Example: a 290-pixel
    // viewport gives 190. qMax keeps a narrow viewport from giving a negative width.
    m_proposalListView->setColumnWidth(0, 80);
    m_proposalListView->setColumnWidth(1, qMax(0, m_proposalListView->viewport()->width() - 100));
}

bool TProposalForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_proposalListView) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Keypad Enter is handed on as Return. Other keys pass to the list, so the arrows
            // still move the focused row.
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                ProposalListViewKeyPress(key == Qt::Key_Escape ? Qt::Key_Escape : Qt::Key_Return);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            ProposalListViewExit();
        }
    } else if (watched == m_proposalListView->viewport() && event->type() == QEvent::Resize) {
        ProposalListViewResize();
    }
    return QWidget::eventFilter(watched, event);
}

void TProposalForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_sizeGrip->move(width() - m_sizeGrip->width(), height() - m_sizeGrip->height());
}
