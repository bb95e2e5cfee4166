/*
 * Extends the find dialog into the replace dialog by adding widgets to the layouts that the base
 * dialog exposes. It adds a replacement combo box, a confirmation check box, and Replace and
 * Replace All actions. The default button is rebound to Replace. Both actions record the search
 * and replacement histories and then close the dialog, with mrOk or mrAll. After exec() the caller
 * reads the texts and options through the getters.
 */
#include "editor/EditorReplaceFormM.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/HistoryComboBox.h"

// Stays null until it is created.
TEditorReplaceForm *EditorReplaceForm = nullptr;

// These keys differ from the find dialog's, so the two dialogs keep separate histories.
const QString TEditorReplaceForm::kSearchWordsKey =
    QStringLiteral("\\SOFTWARE\\VelgranoSoft\\Quillet\\Replace\\SearchWords");
const QString TEditorReplaceForm::kReplaceWordsKey =
    QStringLiteral("\\SOFTWARE\\VelgranoSoft\\Quillet\\Replace\\ReplaceWords");

TEditorReplaceForm::TEditorReplaceForm(QWidget *parent) : TEditorSearchForm(parent) {
  setWindowTitle(QStringLiteral("置換"));

  ReplaceStringCombo = new THistoryComboBox(this);
  ReplaceStringCombo->setObjectName(QStringLiteral("ReplaceStringCombo"));
  ReplaceStringCombo->SetMaxHistoryLength(10);
  // The new row goes under the search text row, because FieldsLayout is a form layout.
  FieldsLayout->addRow(QStringLiteral("置換文字列"), ReplaceStringCombo);

  ConfirmReplaceCheck = new QCheckBox(QStringLiteral("置換前に確認"), this);
  // Starts checked, so by default each replacement is confirmed.
  ConfirmReplaceCheck->setChecked(true);
  OptionsLayout->addWidget(ConfirmReplaceCheck);

  ReplaceAction = new QAction(QStringLiteral("置換"), this);
  ReplaceAllAction = new QAction(QStringLiteral("すべて置換"), this);
  connect(ReplaceAction, &QAction::triggered, this, &TEditorReplaceForm::ReplaceActionExecute);
  connect(ReplaceAllAction, &QAction::triggered, this, &TEditorReplaceForm::ReplaceAllActionExecute);
  // The base constructor had bound SearchAction; from now on Enter and the default button run
  // ReplaceAction.
  BindDefaultButton(ReplaceAction);
  ReplaceAllButton = new QPushButton(ReplaceAllAction->text(), this);
  // With autoDefault off, focusing this button does not move the Enter key away from
  // DefaultButton.
  ReplaceAllButton->setAutoDefault(false);
  connect(ReplaceAllButton, &QPushButton::clicked, ReplaceAllAction, &QAction::trigger);
  // Index 1 places the button between the default button and Cancel.
  ButtonsLayout->insertWidget(1, ReplaceAllButton);
  // The base dialog's tab chain is built again so that the replace text and the confirmation box
  // sit in their laid-out places.
  ChainTabOrder(QList<QWidget *>{SearchStringCombo, ReplaceStringCombo} + OptionWidgets() +
                QList<QWidget *>{ConfirmReplaceCheck, DefaultButton, ReplaceAllButton, CancelButton});

  // The find dialog's construction loaded its own search history; this dialog keeps another.
  SearchStringCombo->SetRegKey(kSearchWordsKey);
  SearchStringCombo->LoadHistory();
  ReplaceStringCombo->SetRegKey(kReplaceWordsKey);
  ReplaceStringCombo->LoadHistory();
}

TEditorReplaceForm::~TEditorReplaceForm() {
  // Both histories are saved under the replace keys that the constructor set.
  SearchStringCombo->SaveHistory();
  ReplaceStringCombo->SaveHistory();
}

QString TEditorReplaceForm::GetReplaceText() const { return ReplaceStringCombo->currentText(); }

bool TEditorReplaceForm::GetConfirmReplace() const { return ConfirmReplaceCheck->isChecked(); }

// The current texts go into the histories before the dialog closes, so the next show offers them.
void TEditorReplaceForm::AddHistories() {
  SearchStringCombo->AddHistory();
  ReplaceStringCombo->AddHistory();
}

void TEditorReplaceForm::ReplaceActionExecute() {
  AddHistories();
  done(mrOk);
}

void TEditorReplaceForm::ReplaceAllActionExecute() {
  AddHistories();
  done(mrAll);
}
