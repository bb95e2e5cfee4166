/*
 * Builds the find dialog from three layouts: the text rows, the options and the buttons. The
 * layouts are protected, so the replace dialog can add widgets to them. Each action closes the
 * dialog with a TModalResult, and the default button runs whichever action is currently bound
 * through FDefaultAction. Every time the dialog is shown it is centred on its owner and the search
 * text is selected. After exec() the caller reads the text, options and direction from the
 * widgets.
 */
#include "editor/EditorSearchFormM.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/FontSubstitution.h"
#include "core/HistoryComboBox.h"

// Stays null until it is created.
TEditorSearchForm *EditorSearchForm = nullptr;

const QString TEditorSearchForm::kSearchWordsKey =
    QStringLiteral("\\SOFTWARE\\VelgranoSoft\\Quillet\\Search\\SearchWords");

TEditorSearchForm::TEditorSearchForm(QWidget *parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("検索"));
  setFont(FixedFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
  // Removes the title-bar help button.
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  SearchStringCombo = new THistoryComboBox(this);
  SearchStringCombo->setObjectName(QStringLiteral("SearchStringCombo"));
  SearchStringCombo->SetMaxHistoryLength(10);
  SearchStringCombo->setMinimumWidth(260);
  // Created without a parent; it is placed in the left column further down.
  FieldsLayout = new QFormLayout;
  FieldsLayout->addRow(QStringLiteral("検索文字列"), SearchStringCombo);

  auto *optionGroup = new QGroupBox(QStringLiteral("検索オプション"), this);
  MatchCaseCheck = new QCheckBox(QStringLiteral("大文字/小文字を区別する"), optionGroup);
  RegexpCheck = new QCheckBox(QStringLiteral("正規表現を使用する"), optionGroup);
  WholeWordCheck = new QCheckBox(QStringLiteral("単語単位で探す"), optionGroup);
  EscSeqCheck = new QCheckBox(QStringLiteral("改行=\\n, タブ=\\t, \\=\\\\"), optionGroup);
  auto *optionBoxes = new QVBoxLayout(optionGroup);
  for (QCheckBox *check : {MatchCaseCheck, RegexpCheck, WholeWordCheck, EscSeqCheck}) optionBoxes->addWidget(check);

  DirectionGroup = new QGroupBox(QStringLiteral("検索方向"), this);
  DirectionButtons = new QButtonGroup(this);
  auto *directionBoxes = new QVBoxLayout(DirectionGroup);
  const QString directions[] = {QStringLiteral("前方検索"), QStringLiteral("後方検索")};
  // The button ids 0 and 1 are what IsForward tests through checkedId.
  for (int i = 0; i < 2; ++i) {
    auto *radio = new QRadioButton(directions[i], DirectionGroup);
    DirectionButtons->addButton(radio, i);
    directionBoxes->addWidget(radio);
  }
  // Forward is the initial direction.
  DirectionButtons->button(0)->setChecked(true);

  OptionsLayout = new QVBoxLayout;
  auto *groups = new QHBoxLayout;
  groups->addWidget(optionGroup);
  // Aligned to the top, so the shorter direction box does not stretch to the option box's height.
  groups->addWidget(DirectionGroup, 0, Qt::AlignTop);
  OptionsLayout->addLayout(groups);

  SearchAction = new QAction(QStringLiteral("検索"), this);
  CancelAction = new QAction(QStringLiteral("キャンセル"), this);
  connect(SearchAction, &QAction::triggered, this, &TEditorSearchForm::SearchActionExecute);
  connect(CancelAction, &QAction::triggered, this, &TEditorSearchForm::CancelActionExecute);
  DefaultButton = new QPushButton(this);
  DefaultButton->setDefault(true);
  // The lambda reads FDefaultAction at click time, so rebinding needs no new connection;
  // BindDefaultButton on the next line sets it before any click can happen.
  connect(DefaultButton, &QPushButton::clicked, this, [this] { FDefaultAction->trigger(); });
  BindDefaultButton(SearchAction);
  CancelButton = new QPushButton(CancelAction->text(), this);
  // Focusing Cancel does not make it the Enter button.
  CancelButton->setAutoDefault(false);
  connect(CancelButton, &QPushButton::clicked, CancelAction, &QAction::trigger);
  ButtonsLayout = new QVBoxLayout;
  ButtonsLayout->addWidget(DefaultButton);
  ButtonsLayout->addWidget(CancelButton);
  // The stretch keeps the buttons at the top of the column.
  ButtonsLayout->addStretch();

  auto *left = new QVBoxLayout;
  left->addLayout(FieldsLayout);
  left->addLayout(OptionsLayout);
  auto *main = new QHBoxLayout(this);
  // Stretch factor 1 gives the left column the extra width when the dialog grows.
  main->addLayout(left, 1);
  main->addLayout(ButtonsLayout);

  // Widgets take focus in the order they were made; the layout decides what a user expects.
  ChainTabOrder(QList<QWidget *>{SearchStringCombo} + OptionWidgets() + QList<QWidget *>{DefaultButton, CancelButton});

  // Loaded after the key is set; the replace dialog sets its own key and loads again.
  SearchStringCombo->SetRegKey(kSearchWordsKey);
  SearchStringCombo->LoadHistory();
}

void TEditorSearchForm::ChainTabOrder(const QList<QWidget *> &widgets) {
  // Each widget is linked to the one after it; for [a, b, c] the links are a to b and b to c.
  for (qsizetype i = 1; i < widgets.size(); ++i) QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

QList<QWidget *> TEditorSearchForm::OptionWidgets() const {
  QList<QWidget *> widgets{MatchCaseCheck, RegexpCheck, WholeWordCheck, EscSeqCheck};
  // The direction buttons come in the order they were added: forward, then backward.
  for (QAbstractButton *direction : DirectionButtons->buttons()) widgets << direction;
  return widgets;
}

// Saved under whatever key is set at destruction time; for the replace dialog that is the replace
// key.
TEditorSearchForm::~TEditorSearchForm() { SearchStringCombo->SaveHistory(); }

void TEditorSearchForm::BindDefaultButton(QAction *action) {
  FDefaultAction = action;
  DefaultButton->setText(action->text());
}

QString TEditorSearchForm::GetSearchText() const { return SearchStringCombo->currentText(); }

// Each checked box adds its bit; with none checked the result is 0.
TExSearchOptions TEditorSearchForm::GetSearchOptions() const {
  TExSearchOptions options = 0;
  if (MatchCaseCheck->isChecked()) options |= ExSearchOptionBit(soMatchCase);
  if (RegexpCheck->isChecked()) options |= ExSearchOptionBit(soRegexp);
  if (WholeWordCheck->isChecked()) options |= ExSearchOptionBit(soWholeWord);
  if (EscSeqCheck->isChecked()) options |= ExSearchOptionBit(soEscSeq);
  return options;
}

// checkedId is -1 when no button is checked, and that also counts as forward.
bool TEditorSearchForm::IsForward() const { return DirectionButtons->checkedId() != 1; }

void TEditorSearchForm::showEvent(QShowEvent *e) {
  QDialog::showEvent(e);
  // The frame size is positioned only after the base class has shown the dialog.
  FormShow();
}

void TEditorSearchForm::FormShow() {
  // Every time on the middle of the main window that owns the dialog.
  if (QWidget *owner = parentWidget()) {
    QRect frame = frameGeometry();
    // window() gives the owner's top-level window, so an owner that is a child widget still
    // centres the dialog on the main window.
    frame.moveCenter(owner->window()->frameGeometry().center());
    move(frame.topLeft());
  }
  // Typing replaces the previous search text.
  SearchStringCombo->setFocus();
  SearchStringCombo->lineEdit()->selectAll();
}

// Escape and the close box give mrCancel, like the Cancel button, rather than QDialog's own
// rejected code 0.
void TEditorSearchForm::reject() { done(mrCancel); }

void TEditorSearchForm::SearchActionExecute() {
  // The text is recorded before closing, so a search that is repeated appears in the history.
  SearchStringCombo->AddHistory();
  done(mrOk);
}

void TEditorSearchForm::CancelActionExecute() { done(mrCancel); }
