#pragma once
// The replace dialog: the find dialog with a replacement text, "replace all" and the
// confirmation choice. Its search texts have a history of their own.
#include "editor/EditorSearchFormM.h"

class TEditorReplaceForm : public TEditorSearchForm {
  Q_OBJECT
 public:
  static const QString kSearchWordsKey;
  static const QString kReplaceWordsKey;

  explicit TEditorReplaceForm(QWidget *parent = nullptr);
  ~TEditorReplaceForm() override;

  QString GetReplaceText() const;
  bool GetConfirmReplace() const;

  THistoryComboBox *ReplaceStringCombo;
  QCheckBox *ConfirmReplaceCheck;
  QAction *ReplaceAction;
  QAction *ReplaceAllAction;
  QPushButton *ReplaceAllButton;

 private:
  void ReplaceActionExecute();
  void ReplaceAllActionExecute();
  void AddHistories();
};

// Created once at program start; shown by the query document's replace command.
extern TEditorReplaceForm *EditorReplaceForm;
