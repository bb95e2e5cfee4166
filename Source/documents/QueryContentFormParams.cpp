/*
 * Keeps the parameter grid below the editors in step with a parameter table. Markers found in the
 * active view's text become rows, and values remembered from the last execution are restored into
 * them. The rows are drawn into grid rows 1 onward, because row 0 lies outside the table. Typing
 * in a value cell writes straight into the table through ParamGridSetEditText. RefreshParamGrid
 * raises m_fillingParamGrid so that its own cell writes are not taken as typing. ApplyParameters
 * replaces the markers for execution and then remembers the values as comma text in m_paramValues,
 * which RestoreParamValues reads after the next detection.
 */
#include "core/AppOption.h"
#include "documents/QueryContentFormM.h"
#include "documents/VgDataGrid.h"
#include "editor/VgEditor.h"

#include <QApplication>
#include <QHeaderView>
#include <QSplitter>

namespace {

// Example for SetParamGridVisible: a splitter 400 high gives the editors 295, the handle 5 and the
// grid 100.
constexpr int kParamGridHeight = 100;
constexpr int kSplitterHeight = 5;
constexpr int kNameCol = 1;
constexpr int kValueCol = 2;

} // namespace

void TQueryContentForm::CreateParamGrid()
{
    m_paramGrid = new TVgDataGrid(m_editorParamSplitter);
    m_paramGrid->setObjectName(QStringLiteral("ParamGrid"));
    // Column 0 gets no title and no content here; only the name and value columns are filled.
    m_paramGrid->SetColCount(3);
    m_paramGrid->SetRowCount(1);
    m_paramGrid->Columns()[kNameCol]->Title()->SetCaption(QStringLiteral("パラメータ名"));
    m_paramGrid->Columns()[kNameCol]->SetReadOnly(true);
    m_paramGrid->Columns()[kValueCol]->Title()->SetCaption(QStringLiteral("値"));
    m_paramGrid->SetColWidths(kNameCol, 203);
    m_paramGrid->SetColWidths(kValueCol, 383);
    m_paramGrid->horizontalHeader()->setStretchLastSection(true);
    m_paramGrid->SetOptions(m_paramGrid->Options() | goEditing | goTabs);
    // Only the value column takes the current cell; the names are for reading.
    m_paramGrid->OnSelectCell = [](TStringGrid*, int col, int, bool& canSelect) { canSelect = col != kNameCol; };
    m_paramGrid->OnSetEditText = [this](TStringGrid*, int col, int row, const QString& value) {
        ParamGridSetEditText(col, row, value);
    };
    m_editorParamSplitter->addWidget(m_paramGrid);
    // With stretch factor 0, the editors take any change in the splitter's height and the grid
    // keeps its own height.
    m_editorParamSplitter->setStretchFactor(1, 0);
    // The grid's enter event: the focus arriving from outside the grid (not from its cell editor).
    m_paramGridEnterWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const auto inside = [this](QWidget* w) { return w && (w == m_paramGrid || m_paramGrid->isAncestorOf(w)); };
        if (inside(now) && !inside(old))
            ParamGridEnter();
    });
}

bool TQueryContentForm::IsParamGridVisible() const
{
    const QList<int> sizes = m_editorParamSplitter->sizes();
    // The grid counts as visible only while its pane has a height above 0.
    return sizes.size() > 1 && sizes[1] > 0;
}

void TQueryContentForm::SetParamGridVisible(bool visible)
{
    // A handle width of 0 while hidden leaves no handle to drag.
    m_editorParamSplitter->setHandleWidth(visible ? kSplitterHeight : 0);
    // The total never drops below 106, so the editor pane keeps at least 1. For example, a
    // splitter only 50 high gets the sizes {1, 100}.
    const int total = qMax(m_editorParamSplitter->height(), kParamGridHeight + kSplitterHeight + 1);
    if (visible)
        m_editorParamSplitter->setSizes({total - kParamGridHeight - kSplitterHeight, kParamGridHeight});
    else
        m_editorParamSplitter->setSizes({total, 0});
}

void TQueryContentForm::DetectParameters()
{
    // Detection always reads the active view, which while split may be the second view, and it
    // leaves every value empty.
    m_paramDataSet.Detect(TextOf(ActiveEditor()));
    RefreshParamGrid();
}

void TQueryContentForm::RestoreParamValues()
{
    if (m_paramValues.isEmpty())
        return;
    m_paramDataSet.RestoreValues(m_paramValues);
    RefreshParamGrid();
}

void TQueryContentForm::SaveParamValues()
{
    // An empty table leaves the remembered values untouched, so running a text without markers
    // does not forget them. When storing is switched off, the values are cleared instead.
    if (m_paramDataSet.RecordCount() == 0)
        return;
    m_paramValues = ApplicationOption.QueryStorePamamValues ? m_paramDataSet.ValuesCommaText() : QString();
    m_paramDataSet.First();
}

QString TQueryContentForm::ApplyParameters(const QString& text)
{
    // The grid's cell editor writes every keystroke through, so no edit is pending here.
    QString result;
    try {
        // Apply walks the rows using the table's current row. If a value is missing it throws with
        // that row still current, and the refresh in the handler selects that row in the grid.
        result = m_paramDataSet.Apply(text);
    } catch (...) {
        RefreshParamGrid(); // on the row that lacks its value
        throw;
    }
    // Values are remembered only after a replacement that succeeded.
    SaveParamValues();
    RefreshParamGrid();
    return result;
}

void TQueryContentForm::ParamGridEnter()
{
    // Values typed since the last execution are newer than the remembered ones: keep them. An
    // empty cell (as a detection without restore leaves it) keeps the remembered value.
    const QList<TQueryParam> typed = m_paramDataSet.Rows();
    DetectParameters();
    RestoreParamValues();
    // The steps run in this order (detection, remembered values, then typed values on top), so a
    // typed value beats a remembered one for the same name.
    m_paramDataSet.MergeValues(typed);
    RefreshParamGrid();
}

void TQueryContentForm::RefreshParamGrid()
{
    // Stays true for the whole refresh, so any edit reports that SetCells causes are dropped by
    // ParamGridSetEditText.
    m_fillingParamGrid = true;
    const QList<TQueryParam>& rows = m_paramDataSet.Rows();
    m_paramGrid->setUpdatesEnabled(false);
    // There is one grid row per parameter plus row 0; with no parameters only row 0 is left.
    m_paramGrid->SetRowCount(int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i) {
        m_paramGrid->SetCells(kNameCol, i + 1, rows[i].ParamName);
        m_paramGrid->SetCells(kValueCol, i + 1, rows[i].ParamValue);
    }
    if (!rows.isEmpty())
        m_paramGrid->MoveCurrent(kValueCol, m_paramDataSet.RecNo() + 1);
    m_paramGrid->InvalidateEditor();
    m_paramGrid->setUpdatesEnabled(true);
    m_fillingParamGrid = false;
}

void TQueryContentForm::ParamGridSetEditText(int col, int row, const QString& value)
{
    // Only value cells of existing parameter rows are written. Grid row r is table row r - 1, so
    // grid row 1 edits the first parameter.
    if (m_fillingParamGrid || col != kValueCol || row < 1 || row > m_paramDataSet.RecordCount())
        return;
    m_paramDataSet.SetValue(row - 1, value);
}
