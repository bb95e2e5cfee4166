/*
 * Tests the AppUtils helpers: folder paths taken from the environment and the program's location,
 * the lookup of seed files through QUILLET_RESOURCE_DIR, temporary project files, the desktop file
 * association, and the parameter and identifier bracket helpers. The bracket helpers read the
 * global ApplicationOption, so those tests change it only through the Brackets guard. The guard
 * copies the whole object, sets the four bracket texts and assigns the copy back in its
 * destructor. Nested guards therefore undo their changes in reverse order.
 */
#include "core/AppOption.h"
#include "core/AppUtils.h"
#include "Common/VgError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// An unreadable file gives an empty string, so a failed write shows up as failed contains checks.
QString ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Sets the four bracket settings for one test and restores them afterwards.
class Brackets {
public:
    // The whole options object is copied before any change, so restoring it also undoes any other
    // field the test changed.
    Brackets(const QString& paramStart, const QString& paramEnd, const QString& quoteStart,
             const QString& quoteEnd)
        : m_saved(ApplicationOption)
    {
        ApplicationOption.QueryParamStartChar = paramStart;
        ApplicationOption.QueryParamEndChar = paramEnd;
        ApplicationOption.QueryQuoteStartChar = quoteStart;
        ApplicationOption.QueryQuoteEndChar = quoteEnd;
    }
    ~Brackets() { ApplicationOption = m_saved; }

private:
    TApplicationOption m_saved;
};

} // namespace

TEST(AppUtils, FoldersComeFromTheUsersPlacesAndTheProgram)
{
    // The expected paths come from HOME and XDG_DATA_HOME as the test environment sets them.
    const QString home = qEnvironmentVariable("HOME");
    EXPECT_EQ(GetMyDocumentsDirectory(), home + "/Documents");
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_PERSONAL), GetMyDocumentsDirectory());
    EXPECT_EQ(GetUserDataDirectory(), qEnvironmentVariable("XDG_DATA_HOME") + "/VelgranoSoft/Quillet");
    // An unknown folder id gives an empty path.
    EXPECT_EQ(GetSpecialFolderPath(12345), "");
    // The program folder is returned with a trailing slash.
    EXPECT_EQ(GetAppDirectory(), QCoreApplication::applicationDirPath() + "/");
}

TEST(AppUtils, SeedFilesAreFoundThroughTheVariableThenBesideOrBelowTheProgram)
{
    // The original value is kept so it can be put back at the end.
    const QByteArray saved = qgetenv("QUILLET_RESOURCE_DIR");
    qputenv("QUILLET_RESOURCE_DIR", "/opt/quillet-seeds/");
    EXPECT_EQ(GetProjectTemplatePath(), "/opt/quillet-seeds/Quillet.mdl");
    // Without a trailing slash in the variable, the resource folder still ends in one.
    qputenv("QUILLET_RESOURCE_DIR", "/opt/quillet-seeds");
    EXPECT_EQ(GetResourceDirectory(), "/opt/quillet-seeds/");

    qunsetenv("QUILLET_RESOURCE_DIR");
    // Without the variable, share/quillet one level above the program is used if it exists;
    // otherwise the program's own folder is used.
    const QString shared = QDir::cleanPath(GetAppDirectory() + "../share/quillet");
    if (QFileInfo(shared).isDir())
        EXPECT_EQ(GetProjectTemplatePath(), shared + "/Quillet.mdl");
    else
        EXPECT_EQ(GetProjectTemplatePath(), GetAppDirectory() + "Quillet.mdl");
    if (!saved.isEmpty())
        qputenv("QUILLET_RESOURCE_DIR", saved);
}

// Each call creates an empty file in the temp folder named "vqs", six word characters and ".tmp",
// and two calls give different names.
TEST(AppUtils, TempProjectFilesAreNewEmptyAndUnique)
{
    const QString first = GetTempProjectFileName();
    const QString second = GetTempProjectFileName();
    EXPECT_NE(first, second);
    for (const QString& path : {first, second}) {
        const QFileInfo info(path);
        EXPECT_TRUE(info.exists()) << path.toStdString();
        EXPECT_EQ(info.size(), 0);
        EXPECT_EQ(info.absolutePath(), QDir(QDir::tempPath()).absolutePath());
        EXPECT_TRUE(QRegularExpression("^vqs\\w{6}\\.tmp$").match(info.fileName()).hasMatch())
            << info.fileName().toStdString();
    }
}

TEST(AppUtils, FileAssociationWritesAndRemovesTheTypeAndTheEntry)
{
    RegisterFileAssociation();
    const QString mime = ReadAll(FileAssociationMimeFile());
    const QString desktop = ReadAll(FileAssociationDesktopFile());
    EXPECT_TRUE(mime.contains("<glob pattern=\"*.vqp\"/>"));
    EXPECT_TRUE(mime.contains("Velgrano Quillet プロジェクトファイル"));
    EXPECT_TRUE(desktop.contains("MimeType=application/x-velgrano-quillet-project;\n"));
    EXPECT_TRUE(desktop.contains("Exec=\"" + QCoreApplication::applicationFilePath() + "\" %f\n"));
    EXPECT_TRUE(desktop.contains("Icon=" + GetResourceDirectory() + "Quillet.png\n"));
    // globs2 is built only by update-mime-database, so the check is made only where that tool is
    // installed.
    if (!QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
        const QString globs = ReadAll(qEnvironmentVariable("XDG_DATA_HOME") + "/mime/globs2");
        EXPECT_TRUE(globs.contains("application/x-velgrano-quillet-project:*.vqp"));
    }

    UnregisterFileAssociation();
    EXPECT_FALSE(QFile::exists(FileAssociationMimeFile()));
    EXPECT_FALSE(QFile::exists(FileAssociationDesktopFile()));
    UnregisterFileAssociation();   // nothing left to remove is not an error
}

// The start and end texts are removed independently and once each: "{name" gives "name", "{{x}}"
// gives "{x}", and "}{" matches neither.
TEST(AppUtils, ParameterMarkersWithTheDefaultBrackets)
{
    Brackets brackets("{", "}", "[", "]");
    const struct {
        const char* marker;
        const char* name;
    } cases[] = {{"{name}", "name"}, {"name", "name"}, {"{name", "name"}, {"name}", "name"},
                 {"{}", ""},         {"}{", "}{"},     {"{{x}}", "{x}"},  {"{名前}", "名前"},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(StripParamName(QString::fromUtf8(c.marker)), QString::fromUtf8(c.name)) << c.marker;
    EXPECT_EQ(MakeParamName("id"), "{id}");
    EXPECT_EQ(StripParamName(MakeParamName("顧客 ID")), "顧客 ID");
}

TEST(AppUtils, ParameterMarkersWithOtherBrackets)
{
    Brackets brackets("<<", "AB", "[", "]");
    EXPECT_EQ(MakeParamName("x"), "<<xAB");
    EXPECT_EQ(StripParamName("<<xAB"), "x");
    EXPECT_EQ(StripParamName("<<xab"), "xab");   // case-sensitive
    {
        // Empty brackets leave names unchanged, and the outer "<<" settings come back when this
        // scope ends.
        Brackets none("", "", "", "");
        EXPECT_EQ(StripParamName("{x}"), "{x}");
        EXPECT_EQ(MakeParamName("x"), "x");
    }
    // The closing text never matches the second half of a character outside the basic plane.
    Brackets low("{", QString(QChar(0xDFB7)), "[", "]");
    EXPECT_EQ(StripParamName(QString::fromUtf8("{𠮷")), QString::fromUtf8("𠮷"));
}

// A closing quote of one character is doubled inside the name; a longer one is not, and empty
// quotes return the name as it is.
TEST(AppUtils, QuoteIdentifierDoublesAOneCharacterClosingQuote)
{
    {
        Brackets brackets("{", "}", "[", "]");
        EXPECT_EQ(QuoteIdentifier("Orders"), "[Orders]");
        EXPECT_EQ(QuoteIdentifier("a]b"), "[a]]b]");
        EXPECT_EQ(QuoteIdentifier("a[b"), "[a[b]");
        EXPECT_EQ(QuoteIdentifier("受注 明細"), "[受注 明細]");
    }
    {
        Brackets brackets("{", "}", "\"", "\"");
        EXPECT_EQ(QuoteIdentifier("say \"hi\""), "\"say \"\"hi\"\"\"");
    }
    {
        Brackets brackets("{", "}", "<<", ">>");
        EXPECT_EQ(QuoteIdentifier("a>>b"), "<<a>>b>>");   // a longer closing quote: as it is
    }
    {
        Brackets brackets("{", "}", "", "");
        EXPECT_EQ(QuoteIdentifier("x"), "x");
    }
}
