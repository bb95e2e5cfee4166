// The find and replace dialogs: results, options, direction and their three histories.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "core/HistoryComboBox.h"
#include "editor/EditorReplaceFormM.h"
#include "platform/storage/AppStorage.h"

namespace {

// Reads the entries H0 to H9 under the path and stops at the first empty one, so at most ten texts
// are returned, newest first.
QStringList StoredHistory(const QString &path) {
  TAppStorage storage;
  QStringList texts;
  for (int i = 0; i < 10; ++i) {
    const QString text = storage.ReadString(path + "\\H" + QString::number(i));
    if (text.isEmpty()) break;
    texts << text;
  }
  return texts;
}

// The combo box's items, top to bottom.
QStringList Items(const QComboBox *combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

// Shows the dialog modally, lets act work on it while it is shown, returns exec()'s result.
int RunModal(QDialog &dialog, const std::function<void()> &act) {
  // A zero-delay timer fires once exec() has started its event loop, so act runs while the dialog
  // is shown. It must end the dialog, or exec() does not return.
  QTimer::singleShot(0, &dialog, act);
  return dialog.exec();
}

class SearchDialogs : public ::testing::Test {
 protected:
  // Removes the stored Search and Replace histories, so every test starts with empty combo boxes.
  void SetUp() override {
    TAppStorage storage;
    storage.DeleteSubTree("Search");
    storage.DeleteSubTree("Replace");
  }
};

}  // namespace

TEST_F(SearchDialogs, FindResultsAndHistory) {
  {
    TEditorSearchForm form;
    EXPECT_EQ(form.windowTitle(), "検索");
    // A new dialog has no option bits set and searches forward.
    EXPECT_EQ(form.GetSearchOptions(), 0);
    EXPECT_TRUE(form.IsForward());

    int result = RunModal(form, [&] {
      // On show the search text has the focus and is all selected.
      const QWidget *focus = form.focusWidget();
      EXPECT_TRUE(focus == form.SearchStringCombo || focus == form.SearchStringCombo->lineEdit());
      form.SearchStringCombo->setEditText("SELECT");
      form.DefaultButton->click();
    });
    EXPECT_EQ(result, mrOk);
    // After the OK result, GetSearchText returns the text that was entered.
    EXPECT_EQ(form.GetSearchText(), "SELECT");

    // Cancel keeps the history even after new text was typed; so does closing the window.
    result = RunModal(form, [&] {
      form.SearchStringCombo->setEditText("typed then cancelled");
      form.CancelButton->click();
    });
    EXPECT_EQ(result, mrCancel);
    result = RunModal(form, [&] { form.reject(); });
    EXPECT_EQ(result, mrCancel);
    // Neither cancelling nor reject() added the text typed before cancelling. Only "SELECT" is
    // kept.
    EXPECT_EQ(Items(form.SearchStringCombo), QStringList{"SELECT"});
  }
  // The history is written when the dialog goes and read by the next one.
  EXPECT_EQ(StoredHistory("Search\\SearchWords"), QStringList{"SELECT"});
  // A new dialog loads the stored history into its combo box.
  TEditorSearchForm again;
  EXPECT_EQ(Items(again.SearchStringCombo), QStringList{"SELECT"});
  again.SearchStringCombo->setEditText("previous");
  // The edit text is deselected before showing. The check inside confirms that showing selects it
  // again.
  again.SearchStringCombo->lineEdit()->deselect();
  RunModal(again, [&] {
    EXPECT_EQ(again.SearchStringCombo->lineEdit()->selectedText(), "previous");
    again.SearchAction->trigger();
  });
}

TEST_F(SearchDialogs, OptionsAndDirection) {
  TEditorSearchForm form;
  const struct {
    QCheckBox *check;
    TExSearchOption option;
  } boxes[] = {{form.MatchCaseCheck, soMatchCase},
               {form.RegexpCheck, soRegexp},
               {form.WholeWordCheck, soWholeWord},
               {form.EscSeqCheck, soEscSeq}};
  // Each box alone sets exactly its own option bit. All four together give 15.
  for (const auto &b : boxes) {
    b.check->setChecked(true);
    EXPECT_EQ(form.GetSearchOptions(), ExSearchOptionBit(b.option));
    b.check->setChecked(false);
  }
  for (const auto &b : boxes) b.check->setChecked(true);
  EXPECT_EQ(form.GetSearchOptions(), 1 | 2 | 4 | 8);

  // Button 1 of the direction group means backward, and button 0 means forward.
  form.DirectionButtons->button(1)->setChecked(true);
  EXPECT_FALSE(form.IsForward());
  form.DirectionButtons->button(0)->setChecked(true);
  EXPECT_TRUE(form.IsForward());
  // No item chosen counts as forward too.
  form.DirectionButtons->setExclusive(false);
  form.DirectionButtons->button(0)->setChecked(false);
  EXPECT_TRUE(form.IsForward());
}

TEST_F(SearchDialogs, ReplaceResultsAndItsOwnHistories) {
  {
    TEditorSearchForm find;
    TEditorReplaceForm replace;
    EXPECT_EQ(replace.windowTitle(), "置換");
    EXPECT_EQ(replace.DefaultButton->text(), "置換");
    // Confirm-replace starts checked.
    EXPECT_TRUE(replace.GetConfirmReplace());

    int result = RunModal(replace, [&] {
      replace.SearchStringCombo->setEditText("old");
      replace.ReplaceStringCombo->setEditText("new");
      replace.DefaultButton->click();
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(replace.GetSearchText(), "old");
    EXPECT_EQ(replace.GetReplaceText(), "new");

    result = RunModal(replace, [&] {
      replace.SearchStringCombo->setEditText("x");
      replace.ReplaceStringCombo->setEditText("y");
      replace.ConfirmReplaceCheck->setChecked(false);
      replace.ReplaceAllButton->click();
    });
    // Replace All ends the dialog with mrAll, and the unchecked confirm box is reported as false.
    EXPECT_EQ(result, mrAll);
    EXPECT_FALSE(replace.GetConfirmReplace());

    result = RunModal(replace, [&] {
      replace.SearchStringCombo->setEditText("cancelled");
      replace.CancelAction->trigger();
    });
    // CancelAction ends with mrCancel, and "cancelled" is not added to the history.
    EXPECT_EQ(result, mrCancel);

    RunModal(find, [&] {
      find.SearchStringCombo->setEditText("found");
      find.DefaultButton->click();
    });
    // Each dialog keeps its own search texts.
    EXPECT_EQ(Items(replace.SearchStringCombo), (QStringList{"x", "old"}));
    EXPECT_EQ(Items(find.SearchStringCombo), QStringList{"found"});
  }
  // Each history is stored under its own key path, newest first.
  EXPECT_EQ(StoredHistory("Search\\SearchWords"), QStringList{"found"});
  EXPECT_EQ(StoredHistory("Replace\\SearchWords"), (QStringList{"x", "old"}));
  EXPECT_EQ(StoredHistory("Replace\\ReplaceWords"), (QStringList{"y", "new"}));

  TEditorReplaceForm again;
  EXPECT_EQ(Items(again.SearchStringCombo), (QStringList{"x", "old"}));
  EXPECT_EQ(Items(again.ReplaceStringCombo), (QStringList{"y", "new"}));
}

TEST_F(SearchDialogs, HistoryKeepsTenNewestFirstWithoutCaseDuplicates) {
  {
    TEditorSearchForm form;
    // Thirteen texts are accepted in order. "two" replaces "TWO" because case is ignored, which
    // leaves twelve distinct texts. Only the ten newest are kept, so "1" and "2" drop out.
    for (const char *text : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "TWO", "two"}) {
      RunModal(form, [&] {
        form.SearchStringCombo->setEditText(text);
        form.DefaultButton->click();
      });
    }
    // An empty search text is accepted but not remembered.
    const int result = RunModal(form, [&] {
      form.SearchStringCombo->setEditText("");
      form.DefaultButton->click();
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(form.GetSearchText(), "");
  }
  EXPECT_EQ(StoredHistory("Search\\SearchWords"),
            (QStringList{"two", "11", "10", "9", "8", "7", "6", "5", "4", "3"}));
  // No eleventh entry was written.
  EXPECT_TRUE(TAppStorage().ReadString("Search\\SearchWords\\H10").isEmpty());
}

TEST_F(SearchDialogs, BothOpenOnTheMiddleOfTheirMainWindow) {
  QWidget mainWindow;
  mainWindow.setGeometry(200, 150, 900, 600);
  mainWindow.show();
  QApplication::processEvents();
  TEditorSearchForm search(&mainWindow);
  TEditorReplaceForm replace(&mainWindow);
  for (QDialog *dialog : {static_cast<QDialog *>(&search), static_cast<QDialog *>(&replace)}) {
    for (int round = 0; round < 2; ++round) {
      // Each dialog is opened twice. In both rounds its frame must sit within two pixels of the
      // main window's centre, so moving it to 0,0 in the first round does not carry over.
      RunModal(*dialog, [&] {
        const QPoint offset = dialog->frameGeometry().center() - mainWindow.frameGeometry().center();
        EXPECT_LE(offset.manhattanLength(), 2) << dialog->windowTitle().toStdString() << " round " << round;
        EXPECT_EQ(dialog->parentWidget(), &mainWindow);
        dialog->move(0, 0);  // moved away by the user; the next show centres it again
        dialog->reject();
      });
    }
  }
}

namespace {

// The widget that has the dialog's focus, an editable combo box for its line edit.
QWidget *Focused(QDialog &dialog) {
  // Maps the line edit inside an editable combo box back to the combo box, so the chains compare
  // with the combo pointers the forms expose.
  QWidget *focus = dialog.focusWidget();
  if (focus && qobject_cast<QComboBox *>(focus->parentWidget())) return focus->parentWidget();
  return focus;
}

// The widget the dialog opens with the focus on, then the count - 1 widgets that Tab reaches
// one after another.
QList<QWidget *> TabChain(QDialog &dialog, qsizetype count) {
  QList<QWidget *> reached;
  RunModal(dialog, [&] {
    // Makes the dialog the active window so focus changes from the sent Tab presses take effect.
    // The loop stops early if no widget has the focus.
    QApplication::setActiveWindow(&dialog);
    reached << Focused(dialog);
    for (qsizetype i = 1; i < count && dialog.focusWidget(); ++i) {
      QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
      QApplication::sendEvent(dialog.focusWidget(), &tab);
      reached << Focused(dialog);
    }
    dialog.reject();
  });
  return reached;
}

}  // namespace

TEST_F(SearchDialogs, TabGoesThroughTheFieldsInTheOrderTheyAreLaidOut) {
  TEditorReplaceForm replace;
  // The chain ends with the search combo again, so Tab wraps around after Cancel. The direction
  // group takes one step, through its checked button.
  const QList<QWidget *> replaceChain = {replace.SearchStringCombo, replace.ReplaceStringCombo,
                                          replace.MatchCaseCheck,    replace.RegexpCheck,
                                          replace.WholeWordCheck,    replace.EscSeqCheck,
                                          replace.DirectionButtons->checkedButton(), replace.ConfirmReplaceCheck,
                                          replace.DefaultButton,     replace.ReplaceAllButton,
                                          replace.CancelButton,      replace.SearchStringCombo};
  EXPECT_EQ(TabChain(replace, replaceChain.size()), replaceChain);

  TEditorSearchForm find;
  const QList<QWidget *> findChain = {find.SearchStringCombo, find.MatchCaseCheck,  find.RegexpCheck,
                                      find.WholeWordCheck,    find.EscSeqCheck,
                                      find.DirectionButtons->checkedButton(), find.DefaultButton,
                                      find.CancelButton,      find.SearchStringCombo};
  EXPECT_EQ(TabChain(find, findChain.size()), findChain);
}
