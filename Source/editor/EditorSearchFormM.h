#pragma once
// The find dialog: search text with its history, the editor's search options and the
// direction. It only collects values; the caller searches.
#include <QDialog>
#include <QString>

#include "editor/EditorEx.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QFormLayout;
class QGroupBox;
class QPushButton;
class QVBoxLayout;
class THistoryComboBox;

// What the dialogs' exec() returns.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAll = 8 };

class TEditorSearchForm : public QDialog {
  Q_OBJECT
 public:
  static const QString kSearchWordsKey;

  explicit TEditorSearchForm(QWidget *parent = nullptr);
  ~TEditorSearchForm() override;

  QString GetSearchText() const;
  TExSearchOptions GetSearchOptions() const;
  // Toward the end of the text (find next) unless "後方検索" is chosen.
  bool IsForward() const;
  // Closing the window is a cancel.
  void reject() override;

  THistoryComboBox *SearchStringCombo;
  QCheckBox *MatchCaseCheck;
  QCheckBox *RegexpCheck;
  QCheckBox *WholeWordCheck;
  QCheckBox *EscSeqCheck;
  QGroupBox *DirectionGroup;
  QButtonGroup *DirectionButtons;  // item 0 "前方検索", item 1 "後方検索"
  QAction *SearchAction;
  QAction *CancelAction;
  QPushButton *DefaultButton;  // runs SearchAction here, ReplaceAction in the replace dialog
  QPushButton *CancelButton;

 protected:
  void showEvent(QShowEvent *e) override;
  // The default button runs action from now on, with its text as caption.
  void BindDefaultButton(QAction *action);
  // Tab goes from each widget to the next; with every widget that takes the focus listed, it
  // comes round from the last to the first.
  static void ChainTabOrder(const QList<QWidget *> &widgets);
  // The option check boxes and the direction, in the order they are laid out.
  QList<QWidget *> OptionWidgets() const;

  QFormLayout *FieldsLayout;    // the text rows
  QVBoxLayout *OptionsLayout;   // the option group and what follows it
  QVBoxLayout *ButtonsLayout;   // the buttons on the right

 private:
  void FormShow();
  void SearchActionExecute();
  void CancelActionExecute();

  QAction *FDefaultAction = nullptr;
};

// Created once at program start with the main window as parent; shown by the query document's
// find command.
extern TEditorSearchForm *EditorSearchForm;
