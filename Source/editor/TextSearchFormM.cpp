/*
 * Runs the text search in files window: it builds three pages of criteria, hands them to a
 * TFindFile walker and lists each file whose text holds the phrase. With threads on, every entry
 * the walk accepts is submitted to TTextSearchWorkers and the walk's end calls Finish. Otherwise
 * each entry is tested inline with a TTextSearchContent on the walking thread. Both paths put rows
 * into one shared TTextSearchRows, which a 50 ms timer drains into the list on the UI thread. The
 * walker's begin, abort and finish callbacks switch the buttons, stop or join the workers and
 * write the totals.
 */
#include "editor/TextSearchFormM.h"

#include "Common/RegionalDateTime.h"
#include "core/AppOption.h"
#include "core/FontSubstitution.h"
#include "core/FormStorage.h"
#include "core/MainDataM.h"
#include "core/MainFormIntf.h"
#include "core/Prompter.h"
#include "editor/TextSearchContent.h"
#include "editor/TextSearchRows.h"
#include "editor/TextSearchWorkers.h"
#include "platform/findfile/FindFile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

// Set elsewhere; the destructor clears it only when it still points at this window.
TTextSearchForm* TextSearchForm = nullptr;

namespace {

// Rows reach the list and the folder the status bar at most this often while a search runs.
constexpr int kProgressIntervalMs = 50;

QCheckBox* NewCheck(const QString& name, const QString& caption, bool checked, QWidget* parent)
{
    auto* check = new QCheckBox(caption, parent);
    check->setObjectName(name);
    check->setChecked(checked);
    return check;
}

QLineEdit* NewEdit(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// Text order with only the ASCII letters folded, as the list compared its cells.
int CompareAsciiCaseless(const QString& a, const QString& b)
{
    // Only 'A'..'Z' are shifted by 32 to 'a'..'z'; every other unit, full-width letters included,
    // compares by its raw UTF-16 value, so "abc" against "ABD" stops at 'c' < 'd' and gives -1.
    const auto fold = [](QChar c) { return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c; };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QChar x = fold(a[i]), y = fold(b[i]);
        if (x != y)
            return x.unicode() < y.unicode() ? -1 : 1;
    }
    // With an equal common part the shorter text sorts first: "ab" before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

TTextSearchForm::TTextSearchForm(QWidget* parent) : QWidget(parent, Qt::Window), TBaseForm(this)
{
    setObjectName(QStringLiteral("TextSearchForm"));
    setWindowTitle(QStringLiteral("テキストファイル検索"));
    setFont(FixedFont(QStringLiteral("MS UI Gothic"), 13));
    // MainData may be absent; the storage path is still set, so placement keys stay the same
    // either way.
    if (MainData)
        JvFormStorage().SetAppStorage(&MainData->AppStorage());
    JvFormStorage().SetAppStoragePath(QStringLiteral("Forms\\TextSearchForm\\"));
    resize(572, 414);
    setMinimumSize(420, 220);

    PageControl = new QTabWidget(this);

    auto* criteriaPage = new QWidget;
    Filename = NewEdit(QStringLiteral("Filename"), criteriaPage);
    Filename->setText(ApplicationOption.QueryExpFileExt);
    Phrase = NewEdit(QStringLiteral("Phrase"), criteriaPage);
    IgnoreCase = NewCheck(QStringLiteral("IgnoreCase"), QStringLiteral("大/小文字を区別しない"), true, criteriaPage);
    WithRegExp = NewCheck(QStringLiteral("WithRegExp"), QStringLiteral("正規表現を使う"), false, criteriaPage);
    WholeWord = NewCheck(QStringLiteral("WholeWord"), QStringLiteral("単語単位で探す"), false, criteriaPage);
    WholeWord->hide();
    Location = NewEdit(QStringLiteral("Location"), criteriaPage);
    if (MainData)
        Location->setText(MainData->GetProjectDirectory());
    Subfolders = NewCheck(QStringLiteral("Subfolders"), QStringLiteral("サブフォルダも検索する"), true, criteriaPage);
    Threaded = NewCheck(QStringLiteral("Threaded"), QStringLiteral("検索スレッドを使用する"), true, criteriaPage);
    BrowseButton = new QPushButton(QStringLiteral("参照..."), criteriaPage);
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    BrowseButton->setAutoDefault(false);
    auto* phraseOptions = new QHBoxLayout;
    phraseOptions->addWidget(IgnoreCase);
    phraseOptions->addWidget(WithRegExp);
    phraseOptions->addWidget(WholeWord);
    phraseOptions->addStretch();
    auto* locationRow = new QHBoxLayout;
    locationRow->addWidget(Location, 1);
    locationRow->addWidget(BrowseButton);
    auto* folderOptions = new QHBoxLayout;
    folderOptions->addWidget(Subfolders);
    folderOptions->addWidget(Threaded);
    folderOptions->addStretch();
    auto* criteria = new QFormLayout(criteriaPage);
    criteria->addRow(QStringLiteral("ファイル条件"), Filename);
    criteria->addRow(QStringLiteral("検索文字列"), Phrase);
    criteria->addRow(QString(), phraseOptions);
    criteria->addRow(QStringLiteral("対象フォルダ"), locationRow);
    criteria->addRow(QString(), folderOptions);
    PageControl->addTab(criteriaPage, QStringLiteral("検索条件"));

    auto* datePage = new QWidget;
    DateRangeChoice = new QGroupBox(QStringLiteral("日付条件"), datePage);
    DateRangeChoice->setObjectName(QStringLiteral("DateRangeChoice"));
    // Button ids 0, 1 and 2 are the row indexes of `bounds` in FindButtonClick: created, modified,
    // accessed.
    DateRangeButtons = new QButtonGroup(this);
    auto* kinds = new QVBoxLayout(DateRangeChoice);
    const QString kindNames[] = {QStringLiteral("作成日"), QStringLiteral("更新日"), QStringLiteral("アクセス日")};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(kindNames[i], DateRangeChoice);
        DateRangeButtons->addButton(radio, i);
        kinds->addWidget(radio);
    }
    // One kind is checked from the start, so checkedId normally lies in 0..2.
    DateRangeButtons->button(0)->setChecked(true);
    auto* range = new QGroupBox(QStringLiteral("日付範囲"), datePage);
    // Each bound's check starts off with its date and time disabled; ADClick and BDClick enable
    // them when the check is ticked.
    const auto picker = [&](QCheckBox*& check, QDateEdit*& date, QTimeEdit*& time, const char* checkName,
                            const QString& caption, const char* dateName, const char* timeName) {
        check = NewCheck(QString::fromLatin1(checkName), caption, false, range);
        date = new QDateEdit(QDate::currentDate(), range);
        date->setObjectName(QString::fromLatin1(dateName));
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        date->setEnabled(false);
        time = new QTimeEdit(QTime(0, 0), range);
        time->setObjectName(QString::fromLatin1(timeName));
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        time->setEnabled(false);
    };
    picker(AD, AfterDate, AfterTime, "AD", QStringLiteral("以降"), "AfterDate", "AfterTime");
    picker(BD, BeforeDate, BeforeTime, "BD", QStringLiteral("以前"), "BeforeDate", "BeforeTime");
    auto* rangeGrid = new QGridLayout(range);
    rangeGrid->addWidget(AfterDate, 0, 0);
    rangeGrid->addWidget(AfterTime, 0, 1);
    rangeGrid->addWidget(AD, 0, 2);
    rangeGrid->addWidget(BeforeDate, 1, 0);
    rangeGrid->addWidget(BeforeTime, 1, 1);
    rangeGrid->addWidget(BD, 1, 2);
    rangeGrid->setRowStretch(2, 1);
    auto* dates = new QHBoxLayout(datePage);
    dates->addWidget(DateRangeChoice);
    dates->addWidget(range, 1);
    PageControl->addTab(datePage, QStringLiteral("日付"));

    auto* detailPage = new QWidget;
    auto* attributes = new QGroupBox(QStringLiteral("属性"), detailPage);
    Archive = NewCheck(QStringLiteral("Archive"), QStringLiteral("アーカイブ"), true, attributes);
    Readonly = NewCheck(QStringLiteral("Readonly"), QStringLiteral("読み取り専用"), true, attributes);
    System = NewCheck(QStringLiteral("System"), QStringLiteral("システムファイル"), true, attributes);
    Hidden = NewCheck(QStringLiteral("Hidden"), QStringLiteral("隠しファイル"), true, attributes);
    Directory = NewCheck(QStringLiteral("Directory"), QStringLiteral("ディレクトリ"), false, attributes);
    auto* attributeGrid = new QGridLayout(attributes);
    attributeGrid->addWidget(Archive, 0, 0);
    attributeGrid->addWidget(Readonly, 0, 1);
    attributeGrid->addWidget(System, 1, 0);
    attributeGrid->addWidget(Hidden, 1, 1);
    attributeGrid->addWidget(Directory, 2, 0);
    ExactAttr = NewCheck(QStringLiteral("ExactAttr"), QStringLiteral("属性が完全に一致するファイルのみ選択する"), false,
                         detailPage);
    auto* sizes = new QGroupBox(QStringLiteral("サイズ"), detailPage);
    const auto sizeBox = [sizes](const char* name) {
        auto* box = new QSpinBox(sizes);
        box->setObjectName(QString::fromLatin1(name));
        // Values are in KB and multiplied by 1024 in FindButtonClick, so the largest bound is
        // 32767 × 1024 = 33,553,408 bytes.
        box->setRange(0, 32767);
        return box;
    };
    SizeAtLeast = sizeBox("SizeAtLeast");
    SizeAtMost = sizeBox("SizeAtMost");
    auto* sizeRows = new QGridLayout(sizes);
    sizeRows->addWidget(SizeAtLeast, 0, 0);
    sizeRows->addWidget(new QLabel(QStringLiteral("KB以上"), sizes), 0, 1);
    sizeRows->addWidget(SizeAtMost, 1, 0);
    sizeRows->addWidget(new QLabel(QStringLiteral("KB以下"), sizes), 1, 1);
    auto* details = new QGridLayout(detailPage);
    details->addWidget(attributes, 0, 0);
    details->addWidget(sizes, 0, 1);
    details->addWidget(ExactAttr, 1, 0, 1, 2);
    PageControl->addTab(detailPage, QStringLiteral("詳細"));

    FindButton = new QPushButton(QStringLiteral("検索"), this);
    FindButton->setObjectName(QStringLiteral("FindButton"));
    FindButton->setDefault(true);
    StopButton = new QPushButton(QStringLiteral("中止"), this);
    StopButton->setObjectName(QStringLiteral("StopButton"));
    StopButton->setEnabled(false);
    BusyBar = new QProgressBar(this);
    BusyBar->setObjectName(QStringLiteral("BusyBar"));
    // A range of 0..0 makes the bar a busy indicator rather than a percentage.
    BusyBar->setRange(0, 0);
    BusyBar->setTextVisible(false);
    BusyBar->setMaximumWidth(100);
    BusyBar->hide();
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(FindButton);
    buttons->addWidget(StopButton);
    buttons->addWidget(BusyBar);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(PageControl, 1);
    top->addLayout(buttons);

    FoundFiles = new QTreeWidget(this);
    FoundFiles->setObjectName(QStringLiteral("FoundFiles"));
    FoundFiles->setRootIsDecorated(false);
    FoundFiles->setUniformRowHeights(true);
    FoundFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    FoundFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FoundFiles->setHeaderLabels({QStringLiteral("ファイル名"), QStringLiteral("パス"), QStringLiteral("サイズ"),
                                 QStringLiteral("更新日")});
    // Only the header is aligned here; ShowProgress right-aligns column 2 of every row it adds.
    FoundFiles->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    const int widths[] = {150, 300, 60, 120};
    for (int i = 0; i < 4; ++i)
        FoundFiles->setColumnWidth(i, widths[i]);
    // Clicks go to FoundFilesColumnClick, which sorts by hand; the view's own sorting and
    // indicator stay off.
    FoundFiles->header()->setSectionsClickable(true);
    FoundFiles->header()->setSortIndicatorShown(false);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(FoundFiles, 1);
    layout->addWidget(StatusBar);

    // The walker reports through these three callbacks; they run the begin, abort and finish steps
    // below.
    FindFile = new TFindFile(this);
    FindFile->OnSearchBegin = [this] { FindFileSearchBegin(); };
    FindFile->OnSearchAbort = [this] { FindFileSearchAbort(); };
    FindFile->OnSearchFinish = [this] { FindFileSearchFinish(); };
    // Started in FindFileSearchBegin and stopped in FindFileSearchFinish.
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(kProgressIntervalMs);
    connect(m_progressTimer, &QTimer::timeout, this, &TTextSearchForm::ShowProgress);

    connect(FindButton, &QPushButton::clicked, this, &TTextSearchForm::FindButtonClick);
    connect(StopButton, &QPushButton::clicked, this, &TTextSearchForm::StopButtonClick);
    connect(BrowseButton, &QPushButton::clicked, this, &TTextSearchForm::BrowseButtonClick);
    connect(AD, &QCheckBox::clicked, this, &TTextSearchForm::ADClick);
    connect(BD, &QCheckBox::clicked, this, &TTextSearchForm::BDClick);
    connect(FoundFiles->header(), &QHeaderView::sectionClicked, this, &TTextSearchForm::FoundFilesColumnClick);
    connect(FoundFiles, &QTreeWidget::itemDoubleClicked, this, &TTextSearchForm::FoundFilesDblClick);
}

TTextSearchForm::~TTextSearchForm()
{
    if (TextSearchForm == this)
        TextSearchForm = nullptr;
    // Closing the rows first drops anything a thread still adds while the window is going.
    if (m_rows)
        m_rows->Close();
    // Every thread of a search is stopped and joined before the window goes, so none runs on
    // past the program's end. The testing threads are stopped first: the walk may wait for them.
    if (m_workers)
        m_workers->Abort();
    delete FindFile;
    FindFile = nullptr;
    if (m_workers)
        m_workers->AbortAndJoin();
    JvFormStorage().SavePlacementIfShown();
}

// Only the walker's busy state counts here; column sorting and the Find button both rely on it.
bool TTextSearchForm::Searching() const { return FindFile->Busy(); }

void TTextSearchForm::FindButtonClick()
{
    if (Searching())
        return;
    // The phrase is prepared even for a threaded search, so a regular expression that does not
    // compile is reported before any walk starts; the threaded path then gives the workers the raw
    // phrase and options instead.
    auto content = std::make_shared<TTextSearchContent>();
    QString error;
    if (!content->Prepare(Phrase->text(), IgnoreCase->isChecked(), WithRegExp->isChecked(), error)) {
        ShowErrorMessage(error);
        return;
    }

    TFindFileCriteria criteria;
    criteria.Filename = Filename->text();
    criteria.Location = Location->text();
    criteria.Subfolders = Subfolders->isChecked();
    // Starts from no attributes and ORs in each ticked box.
    criteria.Attributes = 0;
    const std::pair<QCheckBox*, TFindFileAttribute> attributeBoxes[] = {
        {Archive, ffaArchive}, {Readonly, ffaReadOnly}, {Hidden, ffaHidden}, {System, ffaSystem}, {Directory, ffaDirectory}};
    for (const auto& [box, attribute] : attributeBoxes)
        if (box->isChecked())
            criteria.Attributes |= attribute;
    criteria.ExactAttr = ExactAttr->isChecked();
    // KB to bytes: 10 in the box becomes 10240.
    criteria.MinSize = qint64(SizeAtLeast->value()) * 1024;
    criteria.MaxSize = qint64(SizeAtMost->value()) * 1024;
    // Rows follow the radio ids; only the chosen kind's bounds are filled, and only for the ticked
    // checks, so the other pointers' values stay as constructed.
    QDateTime* bounds[3][2] = {{&criteria.CreatedAfter, &criteria.CreatedBefore},
                               {&criteria.ModifiedAfter, &criteria.ModifiedBefore},
                               {&criteria.AccessedAfter, &criteria.AccessedBefore}};
    // checkedId gives -1 when no radio is checked; the clamp turns that into 0, the creation date.
    const int kind = std::clamp(DateRangeButtons->checkedId(), 0, 2);
    if (BD->isChecked())
        *bounds[kind][1] = QDateTime(BeforeDate->date(), BeforeTime->time());
    if (AD->isChecked())
        *bounds[kind][0] = QDateTime(AfterDate->date(), AfterTime->time());
    FindFile->Criteria = criteria;
    FindFile->Threaded = Threaded->isChecked();

    // The per-entry events may run on the walking thread, and a walk stuck in a read may
    // outlive the search: they hold only what they share with the window, never the window.
    auto rows = std::make_shared<TTextSearchRows>();
    m_rows = rows;
    // Copied into the hooks so they never read the check box or the window while the walk runs.
    const bool threaded = FindFile->Threaded;
    FindFile->OnFolderChange = [rows, threaded](const QString& folder) {
        rows->EnterFolder(folder);
        // Without threads the walk runs on the UI thread, so pending events are handled here to
        // let the timer and the Stop button work.
        if (!threaded)
            QCoreApplication::processEvents();
    };
    if (threaded) {
        auto workers = std::make_shared<TTextSearchWorkers>(Phrase->text(), IgnoreCase->isChecked(),
                                                            WithRegExp->isChecked(), rows,
                                                            TTextSearchWorkers::DefaultThreadCount());
        m_workers = workers;
        // The walk only hands entries over; testing and adding rows happen on the workers'
        // threads.
        FindFile->OnFileMatch = [workers](const TFindFileEntry& entry) { workers->Submit(entry); };
        FindFile->OnWalkEnd = [workers] { workers->Finish(); };
        FindFile->Execute();
        return;
    }
    // Clears the hook an earlier threaded search left, which would otherwise call Finish on that
    // search's workers.
    FindFile->OnWalkEnd = nullptr;
    FindFile->OnFileMatch = [rows, content, threaded](const TFindFileEntry& entry) {
        // No stop flag is passed, so a file already being tested is read to its end; a stop takes
        // effect between files.
        switch (content->Test(entry)) {
        case TTextSearchContent::TResult::Match:
            // The size and date texts are built here, on the walking thread, so rows carry only
            // strings to the UI.
            rows->Add({entry.Name, entry.Folder, TextSearchSizeText(entry.Size), RegionalDateTimeText(entry.LastWrite)});
            break;
        case TTextSearchContent::TResult::Unreadable:
            rows->CountUnreadable();
            break;
        case TTextSearchContent::TResult::NoMatch:
        case TTextSearchContent::TResult::Stopped:
            break;
        }
        // Same reason as in the folder hook: keeps the window responsive between files of an
        // inline search.
        if (!threaded)
            QCoreApplication::processEvents();
    };
    FindFile->Execute();
}

// Only the walker is told; its abort callback, FindFileSearchAbort, then closes the rows and stops
// the workers.
void TTextSearchForm::StopButtonClick() { FindFile->Abort(); }

void TTextSearchForm::BrowseButtonClick()
{
    // A location with ';' holds several folders, so the folder picker starts without one.
    const QString start = Location->text().contains(QLatin1Char(';')) ? QString() : Location->text();
    const QString folder = Prompter().FolderName(QStringLiteral("検索対象フォルダ"), start);
    // A cancelled picker returns an empty name and leaves the field as it was.
    if (!folder.isEmpty())
        Location->setText(folder);
}

void TTextSearchForm::ADClick()
{
    AfterDate->setEnabled(AD->isChecked());
    AfterTime->setEnabled(AD->isChecked());
}

void TTextSearchForm::BDClick()
{
    BeforeDate->setEnabled(BD->isChecked());
    BeforeTime->setEnabled(BD->isChecked());
}

// Rows still arriving would land unsorted, so sorting waits for the search to end.
void TTextSearchForm::FoundFilesColumnClick(int column)
{
    if (Searching()) {
        ShowWarningMessage(QStringLiteral("検索中にソートはできません。"));
        return;
    }
    // Clicking the same column again flips the order; a new column starts ascending, e.g. two
    // clicks on column 2 give descending size text.
    if (column == m_sortColumn) {
        m_descending = !m_descending;
    } else {
        m_sortColumn = column;
        m_descending = false;
    }
    SortFoundFiles();
}

int TTextSearchForm::FoundFilesCompare(const QTreeWidgetItem* item1, const QTreeWidgetItem* item2) const
{
    // Before any column click m_sortColumn is -1, and the name column is used.
    const int column = std::max(m_sortColumn, 0);
    const int result = CompareAsciiCaseless(item1->text(column), item2->text(column));
    return m_descending ? -result : result;
}

void TTextSearchForm::SortFoundFiles()
{
    // All rows are taken out, sorted stably so equal cells keep their order, and put back in one
    // batch.
    QList<QTreeWidgetItem*> items;
    items.reserve(FoundFiles->topLevelItemCount());
    while (FoundFiles->topLevelItemCount() > 0)
        items.append(FoundFiles->takeTopLevelItem(0));
    std::stable_sort(items.begin(), items.end(),
                     [this](const QTreeWidgetItem* a, const QTreeWidgetItem* b) { return FoundFilesCompare(a, b) < 0; });
    FoundFiles->addTopLevelItems(items);
}

void TTextSearchForm::FoundFilesDblClick()
{
    // Acts only on a current item that is also selected, and only when the main window interface
    // exists.
    const QTreeWidgetItem* item = FoundFiles->currentItem();
    if (!item || !item->isSelected() || !MainFormIntf)
        return;
    // Column 1 holds the folder and column 0 the name; a '/' is added when the folder lacks one.
    QString folder = item->text(1);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString path = folder + item->text(0);
    // With an empty phrase the file is just opened, since there is nothing to find in it.
    if (!Phrase->text().isEmpty())
        MainFormIntf->OpenQueryFileAndFind(path, Phrase->text());
    else
        MainFormIntf->OpenQueryFile(path);
    MainFormIntf->UpdateStatusBar();
    // The window is raised only when the interface object is a widget.
    if (auto* mainWindow = dynamic_cast<QWidget*>(MainFormIntf)) {
        mainWindow->show();
        mainWindow->raise();
        mainWindow->activateWindow();
    }
}

// Closing during a search aborts the walk; the close itself is never refused.
void TTextSearchForm::FormCloseQuery()
{
    if (Searching())
        FindFile->Abort();
}

void TTextSearchForm::closeEvent(QCloseEvent* event)
{
    FormCloseQuery();
    JvFormStorage().SavePlacementIfShown();
    event->accept();
}

void TTextSearchForm::keyPressEvent(QKeyEvent* event)
{
    // Escape and Return press the Stop and Find buttons only while enabled, so a key does nothing
    // a click could not.
    switch (event->key()) {
    case Qt::Key_Escape:
        if (StopButton->isEnabled())
            StopButton->click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (FindButton->isEnabled())
            FindButton->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TTextSearchForm::FindFileSearchBegin()
{
    // The list is cleared, so the old sort column and order no longer apply.
    m_sortColumn = -1;
    m_descending = false;
    // Updates are off while clearing so a long list is not repainted row by row.
    FoundFiles->setUpdatesEnabled(false);
    FoundFiles->clear();
    FoundFiles->setUpdatesEnabled(true);
    FindButton->setEnabled(false);
    // The thread choice is read in FindButtonClick and fixed until FindFileSearchFinish enables it
    // again.
    Threaded->setEnabled(false);
    StopButton->setEnabled(true);
    BusyBar->show();
    // Start of the time shown in the final status line.
    m_start.start();
    m_progressTimer->start();
}

void TTextSearchForm::ShowProgress()
{
    // Nothing to show before the first search has made its rows.
    if (!m_rows)
        return;
    // TakeRows hands over and removes the rows gathered since the last call; they are added in one
    // batch.
    const QList<TTextSearchRow> rows = m_rows->TakeRows();
    if (!rows.isEmpty()) {
        QList<QTreeWidgetItem*> items;
        items.reserve(rows.size());
        for (const TTextSearchRow& row : rows) {
            auto* item = new QTreeWidgetItem({row.Name, row.Folder, row.SizeText, row.DateText});
            item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
            items.append(item);
        }
        FoundFiles->addTopLevelItems(items);
    }
    // The folder is shown only while searching, so the final totals set by FindFileSearchFinish
    // are not overwritten; an unchanged folder is not written again.
    if (Searching()) {
        const QString folder = m_rows->CurrentFolder();
        if (folder != StatusBar->currentMessage())
            StatusBar->showMessage(folder);
    }
}

void TTextSearchForm::ShowStatus(const QString& text)
{
    StatusBar->showMessage(text);
    // Repainted at once because this runs inside the walker's callbacks, possibly before the event
    // loop gets back control.
    StatusBar->repaint();
}

void TTextSearchForm::FindFileSearchAbort()
{
    // Rows still on their way are dropped: nothing appears after the stop.
    if (m_rows)
        m_rows->Close();
    // Tells the workers to stop; they are joined in FindFileSearchFinish, not here.
    if (m_workers)
        m_workers->Abort();
    ShowStatus(QStringLiteral("検索を中止しています, しばらくお待ちください..."));
}

void TTextSearchForm::FindFileSearchFinish()
{
    // The testing threads have tested every file handed over, or were stopped: none stays on.
    if (m_workers)
        m_workers->AbortAndJoin();
    // The timer is stopped first and ShowProgress then runs once more, so rows that came after its
    // last tick still reach the list before it is counted.
    m_progressTimer->stop();
    ShowProgress();
    // Milliseconds to seconds with three decimals: 1234 ms is shown as 1.234.
    const double seconds = double(m_start.elapsed()) / 1000.0;
    QString text = QStringLiteral("%1 フォルダを検索 %2 個のファイルが見つかりました - %3 秒")
                       .arg(m_rows ? m_rows->FolderCount() : 0)
                       .arg(FoundFiles->topLevelItemCount())
                       .arg(seconds, 0, 'f', 3);
    // The abort notice goes in front of the totals, which still count what was found before the
    // stop.
    if (FindFile->Aborted())
        text.prepend(QStringLiteral("検索は中止されました - "));
    // The unreadable count is added only when at least one file could not be read.
    if (const int unreadable = m_rows ? m_rows->UnreadableCount() : 0; unreadable > 0)
        text += QStringLiteral(" - 読み取れないファイル %1 個").arg(unreadable);
    ShowStatus(text);
    BusyBar->hide();
    Threaded->setEnabled(true);
    // The Stop button is disabled again, so Escape does nothing until the next search.
    FindButton->setEnabled(true);
    StopButton->setEnabled(false);
}
