/*
 * Checks TAppStorage, which keeps values under backslash-separated paths in the user's INI file
 * for the organisation and application. One instance writes and flushes, and a second instance
 * reads the values back. This shows that keys written with either separator, with or without a
 * leading one, name the same value, that values return as exact strings, and how boolean texts
 * read. The last test puts a FIFO where the file belongs and expects it to be refused and left
 * untouched, with values still shared between instances.
 */
#include "platform/storage/AppStorage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(AppStorage, RegistryPathsBecomeGroupsAndValuesStayExactStrings)
{
    TAppStorage storage;
    storage.WriteString("\\ShortCuts\\FileOpenAction\\Main", "Ctrl+O");
    storage.WriteBoolean("Options\\LogRecord", true);
    storage.WriteString("Options\\Empty", "");
    storage.WriteString("Options\\WithComma", "a, b,c");
    // Flushing first lets the second instance, which loads the file, see every value written
    // above.
    storage.Flush();

    TAppStorage other;
    EXPECT_EQ(other.ReadString("ShortCuts/FileOpenAction/Main"), "Ctrl+O");
    // A boolean written as true reads back as the text "1".
    EXPECT_EQ(other.ReadString("\\Options\\LogRecord"), "1");
    EXPECT_TRUE(other.ValueStored("Options\\Empty"));
    // An empty string is still a stored value, so the default is not returned.
    EXPECT_EQ(other.ReadString("Options\\Empty", "default"), "");
    EXPECT_EQ(other.ReadString("Options\\Missing", "default"), "default");
    EXPECT_EQ(other.ReadString("Options\\WithComma"), "a, b,c");
    EXPECT_TRUE(other.PathExists("\\ShortCuts"));

    other.DeleteSubTree("\\ShortCuts");
    // Deleting through one instance is seen by the other, yet the file itself remains.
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

TEST(AppStorage, TheFileIsTheUsersIniFileOfOrganisationAndApplication)
{
    EXPECT_TRUE(TAppStorage::RefusedFile().isEmpty());
    EXPECT_EQ(TAppStorage().FileName(),
              QSettings(QSettings::IniFormat, QSettings::UserScope, "VelgranoSoft", "Quillet").fileName());
}

// Reading a FIFO without a writer blocks for good: should the storage open it, this test hangs
// and ctest's timeout fails it.
TEST(AppStorage, AFileThatIsNoRegularFileIsNeitherReadNorWritten)
{
    const QString file = TAppStorage().FileName();
    // Any earlier file is removed so that mkfifo can create the path.
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    {
        TAppStorage storage;
        EXPECT_EQ(TAppStorage::RefusedFile(), file);
        // The refused FIFO is recorded, and the storage works on another file in its place.
        EXPECT_NE(storage.FileName(), file);
        EXPECT_EQ(storage.ReadString("Options\\QueryTimeout", "180"), "180");
        storage.WriteString("Options\\QueryTimeout", "30");
        storage.Flush();
        // The run's instances share their values all the same.
        EXPECT_EQ(TAppStorage().ReadString("Options\\QueryTimeout"), "30");
    }
    struct stat status {};
    // The path is still a FIFO, so the storage neither replaced it nor wrote into it.
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    QFile::remove(file);
    // Once the FIFO is gone, nothing is reported as refused any more.
    EXPECT_TRUE(TAppStorage::RefusedFile().isEmpty());
}
