/*
 * Runs the options dialog from creation to destruction. The constructor builds the ten tabs and
 * the two buttons, and records the dialog in the global OptionForm. When the dialog itself shows
 * (not the window system), it is centred on the main window, and FormShow opens the libraries,
 * reloads every setting from storage into the controls and builds the shortcut tree. 設定 posts any
 * pending keyword or template edit, stores the bindings, saves them and hands the shortcuts to the
 * main window. Every close goes through done, which refuses to close while a pending edit is
 * rejected. Hiding or destroying the dialog closes the libraries.
 */
#include "windows/OptionFormM.h"

#include "Common/VgError.h"
#include "core/AppOption.h"
#include "core/AppUtils.h"
#include "core/FontSubstitution.h"
#include "core/Prompter.h"
#include "windows/MainFormM.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QShowEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor only while it still points at the dialog
// being destroyed, so a newer dialog's pointer outlives an older dialog's destruction.
TOptionForm* OptionForm = nullptr;

TOptionForm::TOptionForm(TMainForm& mainForm) : QDialog(&mainForm), m_mainForm(mainForm)
{
    OptionForm = this;
    setObjectName(QStringLiteral("OptionForm"));
    setWindowTitle(QStringLiteral("オプション設定"));
    setFont(FixedFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // One row of tabs: the dialog grows to show all ten rather than hiding some behind arrows.
    PageControl->tabBar()->setUsesScrollButtons(false);
    PageControl->tabBar()->setExpanding(false);
    CreatePages();
    // currentChanged fires after the switch, so m_currentPage still holds the page being left when
    // PageControlChanging receives it, and it is updated only afterwards.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int page) {
        PageControlChanging(m_currentPage);
        m_currentPage = page;
    });

    ApplyBitBtn = new QPushButton(QStringLiteral("設定"), this);
    ApplyBitBtn->setObjectName(QStringLiteral("ApplyBitBtn"));
    CloseBitBtn = new QPushButton(QStringLiteral("閉じる"), this);
    CloseBitBtn->setObjectName(QStringLiteral("CloseBitBtn"));
    // With auto-default off and no default button, Enter typed in an edit on a page presses
    // neither 設定 nor 閉じる.
    for (QPushButton* button : {ApplyBitBtn, CloseBitBtn})
        button->setAutoDefault(false);
    connect(ApplyBitBtn, &QPushButton::clicked, this, &TOptionForm::ApplyBitBtnClick);
    connect(CloseBitBtn, &QPushButton::clicked, this, &TOptionForm::CloseBitBtnClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ApplyBitBtn);
    buttons->addWidget(CloseBitBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(buttons);
    // The width is the larger of 492 and the tab bar's preferred width plus 24, so the single row
    // of tabs, with no scroll buttons, fits in the dialog.
    resize(qMax(492, PageControl->tabBar()->sizeHint().width() + 24), 493);
}

TOptionForm::~TOptionForm()
{
    // FormHide also calls CloseLibraries, so it can run twice for one use: once when the dialog
    // hides and again when it is destroyed.
    CloseLibraries();
    if (OptionForm == this)
        OptionForm = nullptr;
}

void TOptionForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window. They
    // neither move the dialog nor reload it, so control changes not yet applied survive.
    if (!event->spontaneous()) {
        // Centred on the main window.
        const QRect owner = m_mainForm.frameGeometry();
        move(owner.center() - QPoint(width() / 2, height() / 2));
        FormShow();
    }
}

void TOptionForm::hideEvent(QHideEvent* event)
{
    // Only the dialog's own hiding closes the libraries; a hide sent by the window system leaves
    // them open.
    if (!event->spontaneous())
        FormHide();
    QDialog::hideEvent(event);
}

void TOptionForm::FormShow()
{
    // If another page was current, currentChanged fires here before OpenLibraries, so
    // PageControlChanging gets the page left last time while the libraries are still closed.
    PageControl->setCurrentIndex(pgGeneral);
    OpenLibraries();
    LoadControls();
    BuildShortCutTree();
}

void TOptionForm::LoadControls()
{
    // From the storage, not from memory: values changed since the last save return.
    ApplicationOption.LoadFromRegistry(QString::fromLatin1(TApplicationOption::ProductKey));
    for (const TBinding& binding : m_bindings)
        binding.Load();
}

void TOptionForm::StoreControls()
{
    for (const TBinding& binding : m_bindings)
        binding.Store();
    // Saved only after every binding has copied its control into ApplicationOption.
    ApplicationOption.SaveToRegistry(QString::fromLatin1(TApplicationOption::ProductKey));
}

void TOptionForm::ApplyBitBtnClick()
{
    // A keyword or template row the database refuses keeps the dialog open, with nothing stored.
    if (!PostPendingEdits())
        return;
    // accept then passes through the overridden done, which calls PostPendingEdits a second time.
    StoreControls();
    ApplyShortCuts();
    accept();
}

void TOptionForm::CloseBitBtnClick()
{
    // reject also passes through done, so a pending keyword or template edit is still posted, but
    // settings and shortcuts are not stored.
    reject();
}

// Every way of closing (the buttons, Esc, the window's close box) comes here: the pending
// keyword or template edit is written while the dialog can still show its page.
void TOptionForm::done(int result)
{
    if (!PostPendingEdits())
        return;
    QDialog::done(result);
}

void TOptionForm::FormHide()
{
    CloseLibraries();
}

void TOptionForm::DefaultProjectPathButtonClick()
{
    // Found by object name: the builder names the edit after its key plus "Edit".
    QLineEdit* edit = findChild<QLineEdit*>(QStringLiteral("DefaultProjectPathEdit"));
    const QString folder = Prompter().FolderName(QStringLiteral("既定フォルダ"), edit->text());
    // An empty result (the picker cancelled) leaves the edit unchanged.
    if (!folder.isEmpty())
        edit->setText(folder);
}

void TOptionForm::LogFileNameButtonClick()
{
    QLineEdit* edit = findChild<QLineEdit*>(QStringLiteral("LogFileNameEdit"));
    QString fileName = Prompter().SaveFileName(QStringLiteral("ログファイル"), edit->text(),
                                               QStringLiteral("ログファイル(*.log);;すべてのファイル(*)"));
    if (fileName.isEmpty())
        return;
    // Only a name with no suffix gets ".log": "run" becomes "run.log", while "run.txt" stays as it
    // is.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".log");
    edit->setText(fileName);
}

// The program path in double quotes, so that a path with blanks stays one program.
void TOptionForm::ToolDiffCommandStrEditButtonClick()
{
    QLineEdit* edit = findChild<QLineEdit*>(QStringLiteral("ToolDiffCommandStrEdit"));
    QString path = Prompter().OpenFileName(QStringLiteral("実行ファイル"), QString(),
                                           QStringLiteral("実行ファイル (*);;すべてのファイル (*)"));
    if (path.isEmpty())
        return;
    // Embedded quotes are doubled before wrapping: a"b becomes "a""b".
    path.replace(u'"', QStringLiteral("\"\""));
    edit->setText(u'"' + path + u'"');
}

void TOptionForm::RegFileExtBitBtnClick()
{
    // On EVgError only its message is shown, and the success message is skipped; other exceptions
    // are not caught here.
    try {
        RegisterFileAssociation();
    } catch (const EVgError& error) {
        ShowErrorMessage(error.message());
        return;
    }
    ShowInfoMessage(QStringLiteral("拡張子の関連付けを登録しました。"));
}

void TOptionForm::UnRegFileExtBitBtnClick()
{
    try {
        UnregisterFileAssociation();
    } catch (const EVgError& error) {
        ShowErrorMessage(error.message());
        return;
    }
    ShowInfoMessage(QStringLiteral("拡張子の関連付けを解除しました。"));
}
