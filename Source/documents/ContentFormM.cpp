/*
 * Implements the workspace document window and the tab that hosts it. A tab sheet builds its
 * document through the virtual FormClass factory, gives the document a back-reference to itself
 * and creates a menu action that points at the tab. When the document's SetModified runs, it asks
 * the tab to refresh its caption. The tab finds its enclosing QTabWidget by walking up its parent
 * widgets and adds "*" while the document reports itself modified. When the menu action fires, it
 * makes its tab the current page of that same tab widget.
 */
#include "documents/ContentFormM.h"

#include "core/AppOption.h"
#include "core/FontSubstitution.h"
#include "core/FormStorage.h"
#include "Common/MenuText.h"

#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

TContentForm::TContentForm(QWidget* owner) : QWidget(owner), TBaseForm(this)
{
    setWindowFlag(Qt::FramelessWindowHint);
    // Documents never store or restore their size and position.
    JvFormStorage().SetAppStoragePath(QStringLiteral("Forms\\BaseTabForm\\"));
    JvFormStorage().SetActive(false);
}

TContentForm::~TContentForm() = default;

void TContentForm::AfterConstruction()
{
    ApplyOptions();
}

bool TContentForm::IsModified()
{
    return false;
}

void TContentForm::SetModified(bool value)
{
    // The field is stored, but RefreshCaption decides on "*" through the virtual IsModified, not
    // through this field.
    m_modified = value;
    if (m_tabSheet)
        m_tabSheet->RefreshCaption();
}

void TContentForm::ApplyOptions()
{
    // Runs from AfterConstruction on the finished object, so an override in a subclass is the one
    // reached.
    setFont(SettingFont(font(), ApplicationOption.ViewGeneralFont, ApplicationOption.ViewGeneralFontSize));
}

TContentMenuItem::TContentMenuItem(QObject* owner) : QAction(owner)
{
    connect(this, &QAction::triggered, this, &TContentMenuItem::Click);
}

void TContentMenuItem::Click()
{
    // The tab is held through a QPointer, so a tab that is already destroyed reads as null here
    // and the click does nothing.
    if (!m_tabSheet)
        return;
    if (QTabWidget* pages = m_tabSheet->PageControl())
        pages->setCurrentWidget(m_tabSheet);
}

TContentTabSheet::TContentTabSheet(QWidget* owner) : QWidget(owner)
{
    auto* layout = new QVBoxLayout(this);
    // Zero margins let the single document added in CreateForm fill the whole tab.
    layout->setContentsMargins(0, 0, 0, 0);
}

TContentTabSheet::~TContentTabSheet()
{
    delete m_form;
    delete m_menuItem;
}

void TContentTabSheet::CreateForm()
{
    // FormClass is virtual, so this step cannot run in the constructor; a factory such as
    // ContentFormClassOf<T> also runs the document's AfterConstruction.
    m_form = FormClass()(this);
    m_form->setWindowFlag(Qt::FramelessWindowHint);
    m_form->setParent(this);
    layout()->addWidget(m_form); // fills the client area
    // This back-reference is what lets the document's SetModified refresh this tab's caption.
    m_form->m_tabSheet = this;
    m_menuItem = new TContentMenuItem(this);
    m_menuItem->SetTabSheet(this);
}

QTabWidget* TContentTabSheet::PageControl() const
{
    // A tab widget's pages live in its stacked widget.
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget())
        if (auto* pages = qobject_cast<QTabWidget*>(widget))
            return pages;
    return nullptr;
}

void TContentTabSheet::SetTitle(const QString& title)
{
    m_title = title;
    if (m_form)
        m_form->setWindowTitle(title);
    if (m_menuItem)
        m_menuItem->setText(LiteralMenuText(title));
    RefreshCaption();
}

void TContentTabSheet::RefreshCaption()
{
    // For example, the title "Query1" with a modified document gives "Query1*".
    const QString caption = m_form && m_form->IsModified() ? m_title + u'*' : m_title;
    QTabWidget* pages = PageControl();
    // indexOf takes a non-const widget, hence the const_cast; the index is -1 when there is no tab
    // widget or this is not one of its pages.
    const int index = pages ? pages->indexOf(const_cast<TContentTabSheet*>(this)) : -1;
    if (index >= 0) {
        const QString shown = LiteralMenuText(caption);
        if (pages->tabText(index) != shown)
            pages->setTabText(index, shown);
    }
    // The raw caption is kept even when no tab text could be set.
    m_caption = caption;
}
