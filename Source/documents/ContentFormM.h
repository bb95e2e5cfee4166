#pragma once
#include "core/BaseFormM.h"

#include <QAction>
#include <QPointer>
#include <QString>
#include <QWidget>

class QTabWidget;
class TContentTabSheet;

// A document of the workspace (a query, a table, a stored procedure): a borderless window that
// lives inside exactly one tab. It carries the modified flag, a back-reference to its tab and
// the document operations the main window calls on every document alike.
//
// Construction is two-phase, so that a new document already carries its settings: the
// constructor builds the window's components, then Create (or the tab sheet) calls the
// virtual ApplyOptions on the finished object, where a C++ constructor could not dispatch it.
class TContentForm : public QWidget, public TBaseForm {
    Q_OBJECT
public:
    explicit TContentForm(QWidget* owner = nullptr);
    ~TContentForm() override;

    // Builds a document of class T and applies the settings to it.
    template <class T>
    static T* Create(QWidget* owner)
    {
        T* form = new T(owner);
        form->AfterConstruction();
        return form;
    }
    // The second phase of construction (ApplyOptions); called once, by Create or the tab sheet.
    void AfterConstruction();

    bool Modified() const { return m_modified; }
    TContentTabSheet* TabSheet() const { return m_tabSheet; }

    // The document operations, in the order the design gives them.
    virtual bool CanLoadFromFile() = 0;
    virtual bool CanSaveToFile() = 0;
    virtual bool IsModified();
    virtual void SetModified(bool value);
    virtual void LoadFromFile(const QString& fileName) = 0;
    virtual void SaveToFile(const QString& fileName) = 0;
    virtual void ApplyOptions();

private:
    friend class TContentTabSheet;
    bool m_modified = false;
    QPointer<TContentTabSheet> m_tabSheet;
};

// The class of document a tab hosts: a function that creates one (constructed and with its
// settings applied).
using TContentFormClass = TContentForm* (*)(QWidget* owner);

template <class T>
TContentForm* ContentFormClassOf(QWidget* owner)
{
    return TContentForm::Create<T>(owner);
}

// A tab's entry in the main window's tab-list menu; triggering it brings its tab to the front.
class TContentMenuItem : public QAction {
    Q_OBJECT
public:
    explicit TContentMenuItem(QObject* owner = nullptr);
    TContentTabSheet* TabSheet() const { return m_tabSheet; }
    void SetTabSheet(TContentTabSheet* tabSheet) { m_tabSheet = tabSheet; }
    // The menu click: make the tab the active page of the page control that holds it.
    void Click();

private:
    QPointer<TContentTabSheet> m_tabSheet;
};

// The workspace tab: it creates, hosts and owns exactly one document of the class it names,
// and owns the document's entry in the tab-list menu. The tab shows the title, with "*" while
// the document is modified. Created with Create<T>, which runs the constructor steps that need
// FormClass (a virtual, which a C++ constructor could not reach).
class TContentTabSheet : public QWidget {
    Q_OBJECT
public:
    explicit TContentTabSheet(QWidget* owner = nullptr);
    ~TContentTabSheet() override;

    template <class T>
    static T* Create(QWidget* owner)
    {
        T* tabSheet = new T(owner);
        tabSheet->CreateForm();
        return tabSheet;
    }

    TContentForm* Form() const { return m_form; }
    TContentMenuItem* MenuItem() const { return m_menuItem; }
    QString Title() const { return m_title; }
    void SetTitle(const QString& title);
    // The caption the tab shows now.
    QString Caption() const { return m_caption; }

    virtual TContentFormClass FormClass() const = 0;
    virtual void RefreshCaption();

    // The page control (tab widget) that holds this tab, if any.
    QTabWidget* PageControl() const;

private:
    void CreateForm();

    TContentForm* m_form = nullptr;
    TContentMenuItem* m_menuItem = nullptr;
    QString m_title;
    QString m_caption;
};
