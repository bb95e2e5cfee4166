// The options dialog's keyword and template pages: grids over the system database's keyword and
// template rows, edited in place and written as they are edited (a row is posted when the grid
// moves off it, and before the dialog closes), and the template text of the current row.
#include "windows/OptionFormM.h"

#include "Common/VgError.h"
#include "core/MainDataM.h"
#include "core/Prompter.h"
#include "platform/ado/AdoRecordView.h"
#include "platform/grid/ResultGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <span>

namespace {

// One grid column to show: the field name, matched against the dataset's fields without regard to
// case, the UTF-8 title put in the grid header, and the column width in pixels.
struct TLibraryColumn {
    const char* FieldName;
    const char* Title;
    int Width;
};

// The template grid lists only the names; the current row's TemplateText is edited in the memo
// beneath the grid instead.
constexpr TLibraryColumn kKeywordColumns[] = {{"Keyword", "キーワード", 364}, {"Shortcut", "呼び出しキー", 114}};
constexpr TLibraryColumn kTemplateColumns[] = {{"TemplateName", "テンプレート名", 479}};

// Linear scan, case-insensitive; returns -1 when no field has the name, which LoadTemplateMemo and
// TemplateMemoChange check for.
int FieldIndex(const TAdoRecordView* view, const QString& name)
{
    for (int column = 0; column < view->FieldCount(); ++column)
        if (view->FieldDef(column).Name.compare(name, Qt::CaseInsensitive) == 0)
            return column;
    return -1;
}

// Shows the dataset's rows with the given columns only, titled and sized.
void AttachGrid(TResultGrid* grid, TAdoDataSet* dataSet, std::span<const TLibraryColumn> columns)
{
    // The dataset is attached before RebuildColumns so that the grid's columns follow its fields;
    // they keep the dataset's order, not the order of the list.
    TAdoRecordView* view = grid->RecordView();
    view->SetDataSet(dataSet);
    grid->RebuildColumns();
    for (int column = 0; column < view->FieldCount(); ++column) {
        const QString name = view->FieldDef(column).Name;
        const auto shown = std::find_if(columns.begin(), columns.end(), [&](const TLibraryColumn& c) {
            return name.compare(QLatin1String(c.FieldName), Qt::CaseInsensitive) == 0;
        });
        // Any field missing from the list stays in the model but is hidden, so grid column numbers
        // remain the same as field numbers.
        if (shown == columns.end()) {
            grid->HideColumn(column);
            continue;
        }
        grid->GridModel()->SetTitle(column, QString::fromUtf8(shown->Title));
        grid->setColumnWidth(column, shown->Width);
    }
    // On an empty dataset no current cell is set; otherwise row 0 in the first listed column, e.g.
    // Keyword for the keyword grid.
    if (view->RowCount() > 0)
        grid->setCurrentIndex(grid->GridModel()->index(0, FieldIndex(view, QLatin1String(columns.front().FieldName))));
}

TResultGrid* NewLibraryGrid(QWidget* parent, const QString& name)
{
    auto* grid = new TResultGrid(parent);
    grid->setObjectName(name);
    // Failed posts and delete questions from the grid itself go through the same message boxes as
    // the buttons use.
    grid->SetErrorHandler([](const QString& message) { ShowErrorMessage(message); });
    grid->SetConfirmDelete([](const QString& question) { return ConfirmOkCancel(question); });
    return grid;
}

// Fills the two out-parameters and names them prefix plus AddBitBtn or DelBitBtn, e.g.
// KeyAddBitBtn.
QHBoxLayout* AddDeleteButtons(QWidget* page, const QString& prefix, QPushButton*& add, QPushButton*& remove)
{
    add = new QPushButton(QStringLiteral("追加"), page);
    add->setObjectName(prefix + QStringLiteral("AddBitBtn"));
    remove = new QPushButton(QStringLiteral("削除"), page);
    remove->setObjectName(prefix + QStringLiteral("DelBitBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {add, remove}) {
        // With autoDefault off, Enter pressed in the dialog cannot fall through to the focused
        // button and add or delete a row.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    return buttons;
}

// A new row at the end, its first column open for typing.
void AppendRow(TResultGrid* grid, const char* firstField)
{
    TAdoRecordView* view = grid->RecordView();
    // Append makes the new row current, so CurrentRow gives the cell to open.
    view->Append();
    const QModelIndex cell = grid->GridModel()->index(int(view->CurrentRow()), FieldIndex(view, QLatin1String(firstField)));
    // Focus comes before edit so that the cell editor opens in the focused grid and takes the
    // typing.
    grid->setFocus();
    grid->setCurrentIndex(cell);
    grid->edit(cell);
}

void DeleteRow(TResultGrid* grid)
{
    TAdoRecordView* view = grid->RecordView();
    // Nothing happens on an inactive dataset or without a current row, and the row is deleted only
    // when the user answers OK.
    if (!view->Active() || view->CurrentRow() < 0)
        return;
    if (ConfirmOkCancel(QStringLiteral("削除します。よろしいですか？")))
        view->Delete();
}

} // namespace

QWidget* TOptionForm::CreateKeywordPage()
{
    auto* page = new QWidget(PageControl);
    auto* layout = new QVBoxLayout(page);
    KeywordGrid = NewLibraryGrid(page, QStringLiteral("KeywordGrid"));
    layout->addWidget(KeywordGrid, 1);
    layout->addLayout(AddDeleteButtons(page, QStringLiteral("Key"), KeyAddBitBtn, KeyDelBitBtn));
    connect(KeyAddBitBtn, &QPushButton::clicked, this, &TOptionForm::KeyAddBitBtnClick);
    connect(KeyDelBitBtn, &QPushButton::clicked, this, &TOptionForm::KeyDelBitBtnClick);
    return page;
}

QWidget* TOptionForm::CreateTemplatePage()
{
    auto* page = new QWidget(PageControl);
    auto* layout = new QVBoxLayout(page);
    TemplateGrid = NewLibraryGrid(page, QStringLiteral("TemplateGrid"));
    TemplateMemo = new QPlainTextEdit(page);
    TemplateMemo->setObjectName(QStringLiteral("TemplateMemo"));
    TemplateMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(TemplateGrid, 1);
    layout->addWidget(TemplateMemo, 1);
    layout->addLayout(AddDeleteButtons(page, QStringLiteral("Tmp"), TmpAddBitBtn, TmpDelBitBtn));
    connect(TmpAddBitBtn, &QPushButton::clicked, this, &TOptionForm::TmpAddBitBtnClick);
    connect(TmpDelBitBtn, &QPushButton::clicked, this, &TOptionForm::TmpDelBitBtnClick);
    TAdoRecordView* view = TemplateGrid->RecordView();
    // The memo follows the current row through a move, a reload of all rows and a change to the
    // row itself.
    connect(view, &TAdoRecordView::CurrentChanged, this, &TOptionForm::LoadTemplateMemo);
    connect(view, &TAdoRecordView::RowsReset, this, &TOptionForm::LoadTemplateMemo);
    connect(view, &TAdoRecordView::RowChanged, this, &TOptionForm::LoadTemplateMemo);
    connect(TemplateMemo, &QPlainTextEdit::textChanged, this, &TOptionForm::TemplateMemoChange);
    return page;
}

void TOptionForm::OpenLibraries()
{
    // Read afresh: the completion and the template pop-up share the database.
    for (TAdoDataSet* query : {MainData->KeywordQuery(), MainData->TemplateQuery()}) {
        // Close and then Open forces a fresh read even when the query is already open; the grids
        // are attached only afterwards, so RebuildColumns sees the fields.
        query->Close();
        query->Open();
    }
    AttachGrid(KeywordGrid, MainData->KeywordQuery(), kKeywordColumns);
    AttachGrid(TemplateGrid, MainData->TemplateQuery(), kTemplateColumns);
}

void TOptionForm::CloseLibraries()
{
    // KeywordGrid is null until the pages are built, and then there is nothing to detach.
    if (!KeywordGrid || !MainData)
        return;
    // Each grid drops its dataset before the queries close, so no grid reads a closed dataset.
    for (TResultGrid* grid : {KeywordGrid, TemplateGrid})
        if (grid->RecordView()->DataSet())
            grid->RecordView()->SetDataSet(nullptr);
    MainData->KeywordQuery()->Close();
    MainData->TemplateQuery()->Close();
}

bool TOptionForm::PostPendingEdits()
{
    // The keyword grid is checked first. The first failure switches to its page, shows the error
    // and returns false, and the later grid is left unchecked; errors other than EVgError
    // propagate.
    const struct {
        TResultGrid* Grid;
        TPage Page;
        const char* What;
    } libraries[] = {{KeywordGrid, pgKeywords, "キーワード"}, {TemplateGrid, pgTemplates, "テンプレート"}};
    for (const auto& library : libraries) {
        TAdoRecordView* view = library.Grid->RecordView();
        if (!view->Active())
            continue;
        try {
            view->CheckBrowseMode();
        } catch (const EVgError& error) {
            PageControl->setCurrentIndex(library.Page);
            ShowErrorMessage(QStringLiteral("%1を保存できません。\n%2").arg(QString::fromUtf8(library.What), error.message()));
            return false;
        }
    }
    return true;
}

void TOptionForm::KeyAddBitBtnClick()
{
    AppendRow(KeywordGrid, "Keyword");
}

void TOptionForm::KeyDelBitBtnClick()
{
    DeleteRow(KeywordGrid);
}

void TOptionForm::TmpAddBitBtnClick()
{
    AppendRow(TemplateGrid, "TemplateName");
}

void TOptionForm::TmpDelBitBtnClick()
{
    DeleteRow(TemplateGrid);
}

void TOptionForm::LoadTemplateMemo()
{
    TAdoRecordView* view = TemplateGrid->RecordView();
    const int column = view->Active() ? FieldIndex(view, QStringLiteral("TemplateText")) : -1;
    const qint64 row = view->CurrentRow();
    // Empty text when the dataset is inactive, has no current row or has no TemplateText field.
    const QString text = column >= 0 && row >= 0 ? view->Text(row, column) : QString();
    // The memo is left alone when the text already matches, so a RowChanged caused by typing in
    // the memo does not reset its cursor.
    if (m_loadingMemo || text == TemplateMemo->toPlainText())
        return;
    m_loadingMemo = true;
    TemplateMemo->setPlainText(text);
    m_loadingMemo = false;
}

// Typing in the memo edits the current template as typing in a grid cell would.
void TOptionForm::TemplateMemoChange()
{
    TAdoRecordView* view = TemplateGrid->RecordView();
    if (m_loadingMemo || !view->Active() || view->CurrentRow() < 0)
        return;
    const int column = FieldIndex(view, QStringLiteral("TemplateText"));
    if (column < 0)
        return;
    // The row's own change notices would load the memo with the text it is being given.
    m_loadingMemo = true;
    try {
        // Edit is called only from Browse; a row still in insert or edit state keeps that state,
        // so a freshly appended template stays an insert.
        if (view->State() == TAdoDataSetState::Browse)
            view->Edit();
        view->SetFieldValue(column, TemplateMemo->toPlainText());
    } catch (const EVgError& error) {
        // The flag is cleared before the message box, so a later change in the memo is still
        // written to the row.
        m_loadingMemo = false;
        ShowErrorMessage(error.message());
        return;
    }
    m_loadingMemo = false;
}
