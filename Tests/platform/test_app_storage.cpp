#include "platform/storage/AppStorage.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(AppStorage, RegistryPathsBecomeGroupsAndValuesStayExactStrings)
{
    TAppStorage storage;
    storage.WriteString("\\ShortCuts\\FileOpenAction\\Main", "Ctrl+O");
    storage.WriteBoolean("Options\\LogRecord", true);
    storage.WriteString("Options\\Empty", "");
    storage.WriteString("Options\\WithComma", "a, b,c");
    storage.Flush();

    TAppStorage other;
    EXPECT_EQ(other.ReadString("ShortCuts/FileOpenAction/Main"), "Ctrl+O");
    EXPECT_EQ(other.ReadString("\\Options\\LogRecord"), "1");
    EXPECT_TRUE(other.ValueStored("Options\\Empty"));
    EXPECT_EQ(other.ReadString("Options\\Empty", "default"), "");
    EXPECT_EQ(other.ReadString("Options\\Missing", "default"), "default");
    EXPECT_EQ(other.ReadString("Options\\WithComma"), "a, b,c");
    EXPECT_TRUE(other.PathExists("\\ShortCuts"));

    other.DeleteSubTree("\\ShortCuts");
    EXPECT_FALSE(storage.PathExists("\\ShortCuts"));
    EXPECT_TRUE(QFile::exists(storage.FileName()));
}

TEST(AppStorage, BooleanTexts)
{
    TAppStorage storage;
    const struct {
        const char* text;
        bool defaultValue;
        bool expected;
    } cases[] = {{"TRUE", false, true}, {"yes", false, true}, {"Y", false, true},
                 {"2", false, true},    {"0", true, false},   {"no", true, false},
                 {"maybe", true, true}, {"maybe", false, false}};
    for (const auto& c : cases) {
        storage.WriteString("B\\Value", c.text);
        EXPECT_EQ(storage.ReadBoolean("B\\Value", c.defaultValue), c.expected) << c.text;
    }
    EXPECT_EQ(storage.ReadInteger("B\\Missing", 7), 7);
}
