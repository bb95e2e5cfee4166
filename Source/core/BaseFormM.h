#pragma once
#include <QList>
#include <QString>

class QAction;
class QWidget;
class TFormStorage;

// Base of the main window, the documents and the tool windows. It is a mixin beside the Qt
// widget class, so each window keeps the widget class it needs:
//
//     class TMainForm : public QMainWindow, public TBaseForm {
//         TMainForm() : QMainWindow(nullptr), TBaseForm(this) { ... }
//     };
//
// List the widget class first: the mixin touches the widget while being built and torn down.
// It gives the window the common look (caption "BaseForm" until the window sets its own, the
// base font), its action list (the widget's own actions: QWidget::addAction) and the form
// placement storage, which keeps nothing until a window attaches the settings storage and
// sets its path "Forms\" + form name + "\".
class TBaseForm {
public:
    explicit TBaseForm(QWidget* form);
    virtual ~TBaseForm();
    TBaseForm(const TBaseForm&) = delete;
    TBaseForm& operator=(const TBaseForm&) = delete;

    QWidget* Form() const { return m_form; }
    QList<QAction*> ActionList() const;
    TFormStorage& JvFormStorage() const { return *m_formStorage; }

private:
    QWidget* m_form;
    TFormStorage* m_formStorage;   // owned by the form widget
};
