// The ODBC data-source editor over a private configuration (user and system files of its own).
#include "FocusKeys.h"
#include "PrivateOdbcConfig.h"
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "explorers/OdbcAdminFormM.h"
#include "platform/odbcinst/OdbcDataSources.h"
#include "Common/VgError.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Fixture whose private configuration starts with one system data source and no user ones. This is
// what the first checks in the test below rely on.
class OdbcAdmin : public testing::Test {
protected:
    // The system file holds only SystemOne with driver SQLite3. The system list therefore shows
    // the single entry "SystemOne/SQLite3", while the user list starts empty.
    PrivateOdbcConfig odbc{"[SystemOne]\nDriver=SQLite3\nDatabase=/tmp/one.sqlite\n"};
};

// Joins column 0 and column 1 of each top-level item with a slash, for example "Mine/SQLite3". An
// empty list gives an empty QStringList.
QStringList Names(QTreeWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        names << list->topLevelItem(i)->text(0) + u'/' + list->topLevelItem(i)->text(1);
    return names;
}

TEST_F(OdbcAdmin, AddsEditsAndRemovesUserDataSourcesBesideTheSystemOnes)
{
    ScriptedPrompter prompter;
    TOdbcAdminForm form;
    EXPECT_TRUE(Names(form.UserDsnList).isEmpty());
    EXPECT_EQ(Names(form.SystemDsnList), QStringList({QStringLiteral("SystemOne/SQLite3")}));

    WriteOdbcDataSource(TOdbcDsnScope::User, QStringLiteral("Mine"), QStringLiteral("SQLite3"),
                        {{QStringLiteral("Database"), QStringLiteral("/tmp/日本.sqlite")}, {QStringLiteral("StepAPI"), QStringLiteral("1")}});
    // The data source was written outside the form, so the lists are read again before they are
    // checked.
    form.RefreshLists();
    EXPECT_EQ(Names(form.UserDsnList), QStringList({QStringLiteral("Mine/SQLite3")}));
    // The read-back attributes keep the non-ASCII path unchanged. Only Database and StepAPI come
    // back; the driver is not among them.
    EXPECT_EQ(OdbcDataSourceAttributes(TOdbcDsnScope::User, QStringLiteral("Mine")),
              TOdbcAttributes({{QStringLiteral("Database"), QStringLiteral("/tmp/日本.sqlite")},
                               {QStringLiteral("StepAPI"), QStringLiteral("1")}}));

    // Writing again replaces the data source as a whole.
    WriteOdbcDataSource(TOdbcDsnScope::User, QStringLiteral("Mine"), QStringLiteral("SQLite3"),
                        {{QStringLiteral("Database"), QStringLiteral("/tmp/other.sqlite")}});
    // StepAPI is gone after the second write, so the attributes are replaced rather than merged.
    EXPECT_EQ(OdbcDataSourceAttributes(TOdbcDsnScope::User, QStringLiteral("Mine")),
              TOdbcAttributes({{QStringLiteral("Database"), QStringLiteral("/tmp/other.sqlite")}}));

    form.ScopePages->setCurrentIndex(0);
    form.RefreshLists();
    form.UserDsnList->setCurrentItem(form.UserDsnList->topLevelItem(0));
    // The Yes answer is queued before the click so that the confirmation asked by the removal
    // finds it.
    prompter.AnswerMessage(QMessageBox::Yes);
    form.RemoveButtonClick();
    EXPECT_TRUE(Names(form.UserDsnList).isEmpty());
    // Removing the user data source leaves the system one in place.
    EXPECT_EQ(Names(form.SystemDsnList).size(), 1);
    for (const char* refused : {"bad]name", "a;b", "x{y}", "why?"})
        EXPECT_THROW(WriteOdbcDataSource(TOdbcDsnScope::User, QLatin1String(refused), QStringLiteral("SQLite3"), {}), EVgError)
            << refused;
    // None of the refused names was written, not even partly.
    EXPECT_TRUE(OdbcDataSources(TOdbcDsnScope::User).isEmpty());
}

TEST(OdbcDsnEditForm, ReadsKeyValueLinesAndIgnoresTheRest)
{
    TOdbcDsnEditForm editor;
    editor.SetDataSource(QStringLiteral("X"), QStringLiteral("SQLite3"), {{QStringLiteral("A"), QStringLiteral("1")}});
    // This text replaces the one set above. Blanks around "A = 1" are trimmed, lines without "="
    // or with an empty key are dropped, and "B=x=y" splits at its first "=", leaving the value
    // "x=y".
    editor.AttributesMemo->setPlainText(QStringLiteral("A = 1\nnot a pair\n=no key\nB=x=y\n"));
    EXPECT_EQ(editor.Attributes(), TOdbcAttributes({{QStringLiteral("A"), QStringLiteral("1")},
                                                     {QStringLiteral("B"), QStringLiteral("x=y")}}));
    // Name and driver still come from SetDataSource, since only the memo was edited.
    EXPECT_EQ(editor.Name(), QStringLiteral("X"));
    EXPECT_EQ(editor.Driver(), QStringLiteral("SQLite3"));

    // Tab leaves the lines instead of writing a tab into them.
    QWidget* after = FocusKeys::TabFrom(editor.AttributesMemo);
    // After Tab the focus must land on some other widget, not stay in the memo.
    EXPECT_NE(after, nullptr);
    EXPECT_NE(after, editor.AttributesMemo);
    EXPECT_FALSE(editor.AttributesMemo->toPlainText().contains(u'\t'));
}

} // namespace
