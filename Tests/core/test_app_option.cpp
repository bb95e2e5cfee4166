/*
 * Tests how TApplicationOption loads from and saves to TAppStorage, where every setting is kept as
 * text in an "Options" group. Most cases write stored text, load it into a fresh object, save it
 * under another key and read the text back, so each check covers parsing and formatting together.
 * Keys are given with backslashes below ProductKey, and the store is read with slash paths from
 * its root: kTestKey + "\\Out" is read back from "OptionTest/Out/Options". Every new TAppStorage
 * sees the same store, so each test deletes what it wrote before moving on.
 */
#include "core/AppOption.h"
#include "core/AppUtils.h"
#include "platform/storage/AppStorage.h"

#include <QMap>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The stored text of every setting after loading an empty store, in field order.
QList<std::pair<QString, QString>> ExpectedDefaults()
{
    // DefaultProjectPath and LogFileName both start from this folder, so it is read once and used
    // for both entries.
    const QString documents = GetMyDocumentsDirectory();
    // The entries follow field order, and the first test requires exactly 83 of them.
    return {
        {"StartAutoOpenProject", "0"},       {"StartAutoOpenDatabase", "1"},
        {"StartShowSplash", "1"},            {"StartKeepOpenFiles", "1"},
        {"StartLastProjectName", ""},        {"DefaultProjectPath", documents},
        {"DefaultEncoding", "日本語 Shift-JIS"}, {"GeneralShowCloseBox", "1"},
        {"ViewGeneralFont", "MS UI Gothic"}, {"ViewGeneralFontSize", "10"},
        {"ViewEditorFont", "FixedSys"},      {"ViewEditorFontSize", "10"},
        {"ViewResultFont", "MS UI Gothic"},  {"ViewResultFontSize", "10"},
        {"ViewParamPanelVisible", "0"},      {"ViewQueryExplorerVisible", "1"},
        {"ViewDatabaseExplorerVisible", "1"}, {"ViewHistoryExplorerVisible", "1"},
        {"ViewToolBarLayout", ""},           {"QueryTimeout", "180"},
        {"QueryStorePamamValues", "1"},      {"QueryConfirmExecute", "0"},
        {"QueryParamStartChar", "{"},        {"QueryParamEndChar", "}"},
        {"QueryQuoteStartChar", "["},        {"QueryQuoteEndChar", "]"},
        {"QueryDateTimeQuoteChar", "'"},     {"QueryConnTimeout", "10"},
        {"QueryCanEditData", "1"},           {"QueryAsyncExecute", "1"},
        {"QueryCursorType", "qcClient"},     {"QueryTransAutoStart", "0"},
        {"QueryTransAutoCommit", "0"},       {"QueryMaxRecords", "0"},
        {"QueryCloseResultBoforeEdit", "0"}, {"EditDisableInputSupport", "0"},
        {"EditShowProposalInterval", "300"}, {"EditShowRowNo", "0"},
        {"EditShowRuler", "0"},              {"EditAutoIndent", "1"},
        {"EditShowUnderLine", "0"},          {"EditShowEditMark", "0"},
        {"EditTabCharCount", "4"},           {"EditSoftTab", "0"},
        {"EditFreeCaret", "0"},              {"EditLineSpace", "0"},
        {"EditCharSpace", "0"},              {"EditCreateBackup", "1"},
        {"EditDefaultFGColor", "clWindowText"}, {"EditDefaultBGColor", "clWindow"},
        {"EditReserveFGColor", "$00FF6633"}, {"EditReserveBGColor", "clNone"},
        {"EditCommentFGColor", "$00669933"}, {"EditCommentBGColor", "clNone"},
        {"EditStrFGColor", "$005353FF"},     {"EditStrBGColor", "clNone"},
        {"EditParamFGColor", "$00663399"},   {"EditParamBGColor", "clNone"},
        {"EditSelectFGColor", "clNavy"},     {"EditSelectBGColor", "$00FFE1C4"},
        {"EditFindFGColor", "$000066FF"},    {"EditFindBGColor", "$0099FFFF"},
        {"EditWordWrap", "0"},               {"EditWrapCharCount", "80"},
        {"ToolDiffCommandStr", ""},          {"ToolDiffParamStr", " %1 %2"},
        {"LogRecord", "0"},                  {"LogFileName", documents + "/trace.log"},
        {"LogFileSize", "2048"},             {"QueryExpFileExt", "*.sql;*.txt"},
        {"QueryExpAutoExpandTree", "1"},     {"QueryExpShowSQLHint", "1"},
        {"DBExpAutoExpandTree", "1"},        {"DBExpIncSchemaName", "0"},
        {"DBExpIncTableName", "0"},          {"DBExpIncQuote", "0"},
        {"DBExpIncComma", "0"},              {"DBExpIncReturn", "0"},
        {"HstryExpMaxRecord", "100"},        {"HstryExpShowSQLHint", "1"},
        {"SearchHighlight", "0"},            {"QueryDesignerFilterSchema", "0"},
        {"QueryDesignerAddRelations", "0"},
    };
}

// Collects every value directly under a group as name → text, so a whole save can be compared in
// one step.
QMap<QString, QString> StoredOptions(const QString& group)
{
    // A fresh storage object sees what SaveToRegistry wrote, so none has to be passed in.
    TAppStorage storage;
    QMap<QString, QString> values;
    for (const QString& name : storage.ValueNames(group))
        values.insert(name, storage.ReadString(group + "/" + name));
    return values;
}

// Its storage group is "OptionTest" below the product root, the prefix the tests use when they
// read directly.
const QString kTestKey = QString(TApplicationOption::ProductKey) + "\\OptionTest";

} // namespace

TEST(AppOption, EmptyStoreGivesEveryDefaultAndSavesAllValuesAsText)
{
    // Without a documents folder the two path defaults would lose their prefix, and the later
    // comparisons would not test anything.
    ASSERT_FALSE(GetMyDocumentsDirectory().isEmpty());
    TApplicationOption options;
    // This assumes nothing is stored under ProductKey yet; any leftover value would replace a
    // default or change the count of 83.
    options.LoadFromRegistry(TApplicationOption::ProductKey);

    EXPECT_FALSE(options.StartAutoOpenProject);
    EXPECT_TRUE(options.StartAutoOpenDatabase);
    EXPECT_EQ(options.QueryTimeout, 180);
    EXPECT_EQ(options.LogFileSize, 2048);
    EXPECT_EQ(options.EditDefaultFGColor, clWindowText);
    // A "$" text loads as its hexadecimal number, so "$00FF6633" becomes 0x00FF6633.
    EXPECT_EQ(options.EditReserveFGColor, static_cast<TColor>(0x00FF6633));
    EXPECT_EQ(options.EditReserveBGColor, clNone);
    EXPECT_EQ(options.EditSelectFGColor, clNavy);
    EXPECT_EQ(options.DefaultProjectPath, GetMyDocumentsDirectory());

    options.SaveToRegistry(TApplicationOption::ProductKey);
    const QMap<QString, QString> stored = StoredOptions("Options");
    const auto expected = ExpectedDefaults();
    // Checking the table itself first means a dropped entry fails here and not as a confusing
    // mismatch below.
    ASSERT_EQ(expected.size(), 83);
    // Equal sizes show the save writes no values beyond the 83 listed.
    EXPECT_EQ(stored.size(), 83);
    for (const auto& [name, text] : expected) {
        ASSERT_TRUE(stored.contains(name)) << name.toStdString();
        EXPECT_EQ(stored.value(name), text) << name.toStdString();
    }
}

// Each case stores one value and leaves every other one absent, so that value is the only one that
// differs from its default.
TEST(AppOption, StoredTextsConvertByTypeAndBadOnesGiveTheDefault)
{
    TAppStorage storage;
    const QString group = "OptionTest/Options/";
    // A color text may be a name in any letter case, a "$" hex number or a decimal number. On
    // save, a number that matches a named color is written as that name, so "255" becomes "clRed".
    // Any other number is written as "$" and eight upper-case hex digits, so "$123abc" becomes
    // "$00123ABC". Text that does not parse, or needs more than 32 bits, gives the field's
    // default.
    const struct {
        const char* name;
        const char* stored;
        const char* loaded;   // the stored text form after loading
    } cases[] = {
        {"StartAutoOpenProject", "2", "1"},          // any non-zero number is True
        {"StartAutoOpenProject", "yes", "0"},        // not a number: the default (False)
        {"StartAutoOpenDatabase", "yes", "1"},       // not a number: the default (True)
        {"StartAutoOpenDatabase", "0", "0"},
        {"StartShowSplash", "-1", "1"},
        {"QueryTimeout", "30", "30"},
        {"QueryTimeout", "-5", "-5"},
        {"QueryTimeout", "3.5", "180"},
        {"QueryTimeout", "", "180"},
        {"ViewEditorFont", "", ""},                  // a stored empty string stays empty
        {"ToolDiffParamStr", "a, b,c", "a, b,c"},
        {"DefaultEncoding", "Unicode UTF-8", "Unicode UTF-8"},
        {"QueryCursorType", "QCSERVER", "QCSERVER"},
        {"EditDefaultFGColor", "clRed", "clRed"},
        {"EditDefaultFGColor", "CLNAVY", "clNavy"},  // names ignore letter case
        {"EditDefaultFGColor", "$00123456", "$00123456"},
        {"EditDefaultFGColor", "$123abc", "$00123ABC"},
        {"EditDefaultFGColor", "255", "clRed"},      // decimal
        {"EditDefaultFGColor", "$FF000005", "clWindow"},
        {"EditDefaultFGColor", "$20000000", "clDefault"},
        {"EditDefaultFGColor", "garbage", "clWindowText"},
        {"EditDefaultFGColor", "", "clWindowText"},
        {"EditReserveFGColor", "$1FFFFFFFF", "$00FF6633"},   // more than 32 bits
    };
    // A new options object for each case keeps earlier loads from carrying over, and deleting the
    // value afterwards returns that setting to its default for the next case.
    for (const auto& c : cases) {
        storage.WriteString(group + c.name, c.stored);
        TApplicationOption options;
        options.LoadFromRegistry(kTestKey);
        // "Out" is never cleared, but each save rewrites all 83 values, so the text read back
        // always comes from this case. QueryTimeout "-5" comes back as "-5" because an unchanged
        // loaded value is saved as its stored text.
        options.SaveToRegistry(kTestKey + "\\Out");
        EXPECT_EQ(storage.ReadString("OptionTest/Out/Options/" + QString(c.name)), c.loaded)
            << c.name << " stored as \"" << c.stored << "\"";
        storage.DeleteValue(group + c.name);
    }
}

TEST(AppOption, SavedValuesLoadBackUnchanged)
{
    TApplicationOption first;
    // Loading from a key with nothing stored gives the defaults to start from.
    first.LoadFromRegistry(kTestKey + "\\Empty");
    first.StartAutoOpenProject = true;
    first.StartKeepOpenFiles = false;
    // Non-ASCII letters and spaces in a path must survive the text form.
    first.StartLastProjectName = "/home/ユーザー/プロジェクト 1.vqp";
    first.DefaultProjectPath = "";
    first.ViewToolBarLayout = "true,11,2;true,303,2;false,627,2;";
    // -1 lies below the range that loading holds QueryTimeout to (the range test holds -5 to 0),
    // but a value set directly is saved as it is.
    first.QueryTimeout = -1;
    // The largest int checks that the integer text form does not overflow.
    first.QueryMaxRecords = 2147483647;
    first.QueryParamStartChar = ":";
    first.QueryParamEndChar = "";
    // 0x0012ABCD matches no color name, so it is saved in the "$" form checked below.
    first.EditDefaultFGColor = static_cast<TColor>(0x0012ABCD);
    first.EditDefaultBGColor = clNone;
    first.EditFindBGColor = clInfoBk;
    first.ToolDiffParamStr = "\"%1\" \"%2\"";
    first.SaveToRegistry(kTestKey + "\\A");

    TApplicationOption second;
    second.LoadFromRegistry(kTestKey + "\\A");
    EXPECT_TRUE(second.StartAutoOpenProject);
    EXPECT_FALSE(second.StartKeepOpenFiles);
    EXPECT_EQ(second.StartLastProjectName, first.StartLastProjectName);
    EXPECT_EQ(second.DefaultProjectPath, "");
    EXPECT_EQ(second.QueryParamEndChar, "");
    EXPECT_EQ(second.QueryMaxRecords, 2147483647);
    EXPECT_EQ(second.EditDefaultFGColor, static_cast<TColor>(0x0012ABCD));
    EXPECT_EQ(second.EditFindBGColor, clInfoBk);

    // Every one of the 83 values survives: the second save writes what the first one did.
    second.SaveToRegistry(kTestKey + "\\B");
    // B can equal A even for QueryTimeout: the second object holds -1 to its range, yet saves back
    // the unchanged stored text "-1".
    const auto a = StoredOptions("OptionTest/A/Options");
    EXPECT_EQ(a.size(), 83);
    EXPECT_EQ(a, StoredOptions("OptionTest/B/Options"));
    EXPECT_EQ(a.value("EditDefaultFGColor"), "$0012ABCD");
    EXPECT_EQ(a.value("QueryTimeout"), "-1");
}

// Loading holds each integer to its range, but the user's stored text is kept until the field is
// changed.
TEST(AppOption, IntegersOutOfRangeAreHeldToItAndTheirStoredTextStays)
{
    TAppStorage storage;
    const QString group = "OptionTest/Ranges/Options/";
    const QString key = kTestKey + "\\Ranges";
    const struct {
        const char* name;
        const char* stored;
        // A pointer to an int member lets one loop check different fields against their held
        // values.
        int TApplicationOption::*member;
        int held;
    } cases[] = {
        {"EditTabCharCount", "2147483647", &TApplicationOption::EditTabCharCount, 64},
        {"EditWrapCharCount", "2147483647", &TApplicationOption::EditWrapCharCount, 9999},
        {"EditWrapCharCount", "0", &TApplicationOption::EditWrapCharCount, 1},
        {"EditLineSpace", "-3", &TApplicationOption::EditLineSpace, 0},
        {"EditCharSpace", "100000", &TApplicationOption::EditCharSpace, 50},
        {"ViewEditorFontSize", "100000", &TApplicationOption::ViewEditorFontSize, 96},
        {"QueryTimeout", "-5", &TApplicationOption::QueryTimeout, 0},
        {"QueryMaxRecords", "-1", &TApplicationOption::QueryMaxRecords, 0},
        {"LogFileSize", "2147483647", &TApplicationOption::LogFileSize, 1048576},
        {"EditShowProposalInterval", "-2147483648", &TApplicationOption::EditShowProposalInterval, 0},
        {"EditTabCharCount", "8", &TApplicationOption::EditTabCharCount, 8},   // in range: as stored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.stored);
        storage.WriteString(group + c.name, c.stored);
        TApplicationOption options;
        options.LoadFromRegistry(key);
        // For example, "0" for EditWrapCharCount is held to 1 and "100000" for EditCharSpace to
        // 50.
        EXPECT_EQ(options.*c.member, c.held);

        // Unchanged, the stored text is written back as the user wrote it ...
        options.SaveToRegistry(key);
        // The field still has the value loading produced, so the save writes the original text and
        // not the held number.
        EXPECT_EQ(storage.ReadString(group + c.name), c.stored);
        // ... and a value changed since is written as it is now.
        options.*c.member = 3;
        options.SaveToRegistry(key);
        EXPECT_EQ(storage.ReadString(group + c.name), "3");
        // Removing the group makes the next case start from defaults plus its own single value.
        storage.DeleteSubTree("OptionTest/Ranges");
    }
}
