// The query explorer on real folders of the test's own: what is listed and opened, hints, the
// root and its fall-backs, the "New" menu, renaming and deleting.
#include "ScriptedPrompter.h"
#include "TestEnv.h"
#include "WaitUntil.h"

#include "Common/Cp932Codec.h"
#include "Common/TextFileEncoding.h"
#include "core/AppOption.h"
#include "core/MainFormIntf.h"
#include "explorers/QueryExplorerFormM.h"
#include "explorers/QueryExplorerItems.h"
#include "explorers/QueryExplorerNewItems.h"
#include "platform/shellviews/ShellFileList.h"
#include "platform/shellviews/ShellFolderTree.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

// Truncates any existing file. The ASSERT only leaves this helper, so a failed open does not stop
// the calling test.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Stands in for the main window: records the files it was asked to open.
class OpenedFiles : public IMainForm {
public:
    // Constructing one makes it the global main form, and the destructor puts back the previous
    // one, so the swap lasts exactly as long as the object.
    OpenedFiles() : m_previous(MainFormIntf) { MainFormIntf = this; }
    ~OpenedFiles() override { MainFormIntf = m_previous; }
    void OpenQueryFile(const QString& path) override { opened << path; }
    // Every path is appended, so a multi-file open records each file.
    void OpenQueryFiles(const QStringList& paths) override { opened << paths; }
    void OpenQueryFileAndFind(const QString& path, const QString&) override { opened << path; }
    void OpenRecordCount(const QString&, const QString&) override {}
    void OpenQueryFromHistory() override {}
    QStringList opened;

private:
    IMainForm* m_previous;
};

class QueryExplorer : public testing::Test {
protected:
    // Options are saved whole and set to known values before the form is built, since the form
    // reads them. An empty DefaultProjectPath leaves no fall-back folder unless a test sets one.
    void SetUp() override
    {
        m_saved = ApplicationOption;
        ApplicationOption.QueryExpFileExt = QStringLiteral("*.sql;*.txt");
        ApplicationOption.QueryExpShowSQLHint = true;
        ApplicationOption.QueryExpAutoExpandTree = true;
        ApplicationOption.DefaultProjectPath.clear();
        folder = TestEnv::NewTempDir();
        form = std::make_unique<TQueryExplorerForm>();
    }
    // The form goes first, while the test's options are still in force. Then the options are
    // restored and the desktop-folder file is removed, so no later test inherits it.
    void TearDown() override
    {
        form.reset();
        ApplicationOption = m_saved;
        QFile::remove(UserDirsFile());
    }

    // The desktop's own folders (XDG user dirs) of this test process, one "KEY=folder" a line.
    static QString UserDirsFile()
    {
        // user-dirs.dirs under the generic config location, where QStandardPaths looks up the XDG
        // user folders.
        return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(QStringLiteral("user-dirs.dirs"));
    }
    static void SetUserDir(const char* key, const QString& folder)
    {
        QDir().mkpath(QFileInfo(UserDirsFile()).path());
        // Each call rewrites the whole file, so only the key set last is defined.
        WriteBytes(UserDirsFile(), QStringLiteral("# comment\n%1=\"%2\"\n").arg(QLatin1String(key), folder).toUtf8());
    }

    QString Path(const QString& name) const { return QDir(folder).filePath(name); }
    void Touch(const QString& name, const QByteArray& bytes = "SELECT 1;") { WriteBytes(Path(name), bytes); }

    // The names the list shows now, sorted.
    QStringList Listed() const
    {
        // Takes the rows under the list's root index, file names only; sorting makes the
        // comparison independent of model order.
        QStringList names;
        TShellFileList* list = form->ExplorerList;
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
            names << QFileInfo(list->PathAt(list->model()->index(row, 0, list->rootIndex()))).fileName();
        names.sort();
        return names;
    }
    // Waits until the list shows exactly these names (the model reads folders on its thread).
    bool ListShows(QStringList names) const
    {
        names.sort();
        // On a timeout, the failure shows what was listed instead.
        const bool shown = WaitUntil([&] { return Listed() == names; });
        if (!shown)
            ADD_FAILURE() << "listed: " << Listed().join(u',').toStdString();
        return shown;
    }
    void Select(const QStringList& names)
    {
        TShellFileList* list = form->ExplorerList;
        // Clearing first makes an empty list deselect everything; each name selects its whole row.
        list->clearSelection();
        for (const QString& name : names)
            list->selectionModel()->select(list->IndexOfPath(Path(name)),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    QString folder;
    std::unique_ptr<TQueryExplorerForm> form;

private:
    TApplicationOption m_saved;
};

TEST(QueryExplorerItems, ListsFoldersButArchivesAndFilesWhoseExtensionIsInTheSetting)
{
    const QString dir = TestEnv::NewTempDir();
    for (const char* name : {"archive.zip", "x.z", "backup.old", "plain"})
        QDir(dir).mkdir(QLatin1String(name));
    for (const char* name : {"a.S", "a.SQ", "a.Sql", "noext", "report.txt", "q.sql"})
        WriteBytes(QDir(dir).filePath(QLatin1String(name)), "x");
    struct Case {
        const char* name;
        const char* setting;
        bool shown;
        bool opens;
    };
    const Case cases[] = {
        {"archive.zip", "*.sql;*.txt", false, false}, {"x.z", "*.sql;*.txt", false, false},
        {"backup.old", "*.sql;*.txt", true, false},   {"plain", "*.sql;*.txt", true, false},
        {"a.S", "*.sql;*.txt", true, true},           {"a.SQ", "*.sql;*.txt", true, true},
        {"a.Sql", "*.sql;*.txt", true, true},         {"noext", "*.sql;*.txt", false, false},
        {"report.txt", "*.sql", false, false},        {"q.sql", "*.sql", true, true},
        {"report.txt", "", true, false},              {"noext", "", true, false},
        {"archive.zip", "", false, false},
    };
    for (const Case& c : cases) {
        const QFileInfo item(QDir(dir).filePath(QLatin1String(c.name)));
        EXPECT_EQ(QueryExplorerItems::IsShown(item.fileName(), item.isDir(), QLatin1String(c.setting)), c.shown) << c.name << " / " << c.setting;
        EXPECT_EQ(QueryExplorerItems::OpensAsQuery(item, QLatin1String(c.setting)), c.opens) << c.name << " / " << c.setting;
    }
}

TEST_F(QueryExplorer, TheListFollowsTheSettingAndADoubleClickOpensOnlyQueryFiles)
{
    // Kept alive for the whole test, so the form's open requests land here.
    OpenedFiles opened;
    for (const char* name : {"q.sql", "report.txt", "noext"})
        Touch(QLatin1String(name));
    QDir(folder).mkdir(QStringLiteral("archive.zip"));
    QDir(folder).mkdir(QStringLiteral("sub"));
    // Dot files are listed like any other.
    Touch(QStringLiteral(".hidden.sql"));
    ApplicationOption.QueryExpFileExt = QStringLiteral("*.sql");
    form->SetRoot(folder);
    ASSERT_TRUE(ListShows({".hidden.sql", "q.sql", "sub"}));
    Select({QStringLiteral("q.sql")});
    // q.sql opens; report.txt, not shown under the *.sql setting, does not.
    form->ExplorerListTreeDblClick(Path(QStringLiteral("q.sql")));
    Select({});
    form->ExplorerListTreeDblClick(Path(QStringLiteral("report.txt")));
    EXPECT_EQ(opened.opened, QStringList({Path(QStringLiteral("q.sql"))}));

    ApplicationOption.QueryExpFileExt.clear();
    // ApplyOptions re-reads the setting and relists. With the setting empty, a query file no
    // longer opens, and the count stays one.
    form->ApplyOptions();
    ASSERT_TRUE(ListShows({".hidden.sql", "noext", "q.sql", "report.txt", "sub"}));
    Select({QStringLiteral("q.sql")});
    form->ExplorerListTreeDblClick(Path(QStringLiteral("q.sql")));
    EXPECT_EQ(opened.opened.size(), 1);

    // A folder opens in the views.
    Touch(QStringLiteral("sub/inner.sql"));
    // A double click on a folder moves the views into it instead of opening anything.
    form->ExplorerListTreeDblClick(Path(QStringLiteral("sub")));
    EXPECT_EQ(form->SelectedFolder(), Path(QStringLiteral("sub")));
    EXPECT_TRUE(ListShows({"inner.sql"}));
}

TEST_F(QueryExplorer, AHintIsTheStartOfTheFileAndNeverWaitsForAFifo)
{
    QString text;
    // Lines are added until the UTF-8 text reaches 2000 bytes, then it is cut to 2000, well past
    // the 512 the hint reads.
    while (text.toUtf8().size() < 2000)
        text += QStringLiteral("SELECT 名前 FROM 表 WHERE id = %1;\n").arg(text.size());
    Touch(QStringLiteral("long.sql"), text.toUtf8().left(2000));
    // A FIFO named like a query: opening it for reading would wait for a writer.
    ASSERT_EQ(mkfifo(Path(QStringLiteral("x.sql")).toLocal8Bit().constData(), 0600), 0);
    form->SetRoot(folder);
    ASSERT_TRUE(ListShows({"long.sql", "x.sql"}));

    // The hint is the first 512 bytes of the text in code page 932.
    const QString hint = form->ExplorerListGetHint(QFileInfo(Path(QStringLiteral("long.sql"))));
    const QByteArray hintBytes = EncodeCp932(hint);
    EXPECT_TRUE(EncodeCp932(text).startsWith(hintBytes));
    // The hint is 511 bytes when the last character is double-byte and would cross byte 512.
    EXPECT_GE(hintBytes.size(), 511);
    EXPECT_LE(hintBytes.size(), 512);
    // The FIFO gives an empty hint at once.
    EXPECT_EQ(form->ExplorerListGetHint(QFileInfo(Path(QStringLiteral("x.sql")))), QString());
    TTextEncoding encoding = teAutoDetect;
    QString loaded;
    bool failed = false;
    LoadTextFile(Path(QStringLiteral("x.sql")), encoding, true, loaded, failed);
    EXPECT_TRUE(failed); // a double click shows the open error instead of hanging

    // The list shows the hint only with the setting on.
    const QModelIndex longItem = form->ExplorerList->IndexOfPath(Path(QStringLiteral("long.sql")));
    EXPECT_EQ(longItem.data(Qt::ToolTipRole).toString(), hint);
    ApplicationOption.QueryExpShowSQLHint = false;
    form->ApplyOptions();
    // With the option off, the item has no tooltip at all.
    EXPECT_FALSE(longItem.data(Qt::ToolTipRole).isValid());
}

TEST(QueryExplorerItems, AHintEndsWithTheLastWholeCharacterOf512BytesOfShiftJis)
{
    const QString dir = TestEnv::NewTempDir();
    // 300 characters, 600 bytes in the code page.
    const QString kana(300, QChar(u'あ'));
    struct Case {
        const char* name;
        QString text;
        QString hint;
    };
    const Case cases[] = {
        // Two bytes each: 256 fill the 512 bytes exactly.
        {"kana.sql", kana, kana.left(256)},
        // One byte in front: the double-byte character at bytes 512 and 513 is left out whole.
        {"cut.sql", QStringLiteral("a") + kana, QStringLiteral("a") + kana.left(255)},
        // Half-width katakana are one byte each, as in the page.
        {"half.sql", QString(600, QChar(u'ｱ')), QString(512, QChar(u'ｱ'))},
        // A character the page lacks is the one "?" it would be written as.
        {"pair.sql", QString(511, u'a') + QStringLiteral("𠮷表"), QString(511, u'a') + QStringLiteral("𠮷")},
        {"short.sql", QStringLiteral("SELECT 名前"), QStringLiteral("SELECT 名前")},
    };
    for (const Case& c : cases) {
        const QString path = QDir(dir).filePath(QLatin1String(c.name));
        // Files are written as UTF-8, while the byte count is taken in code page 932. The returned
        // characters are the file's own: in the pair case 𠮷 counts as one byte, filling 512, and
        // stays 𠮷, while 表 is cut.
        WriteBytes(path, c.text.toUtf8());
        EXPECT_EQ(QueryExplorerItems::QueryFileHint(QFileInfo(path), QStringLiteral("*.sql")), c.hint) << c.name;
    }
}

TEST_F(QueryExplorer, SetRootFallsBackAndClearRootParksTheViews)
{
    // SetRoot on an existing folder enables both views and shows one top node.
    form->SetRoot(folder);
    EXPECT_TRUE(form->ExplorerTree->isEnabled());
    EXPECT_TRUE(form->ExplorerList->isEnabled());
    EXPECT_EQ(form->SelectedFolder(), folder);
    EXPECT_EQ(form->ExplorerTree->model()->rowCount(form->ExplorerTree->rootIndex()), 1); // the one top node

    // ClearRoot disables both views and leaves no folder, list rows or selection.
    form->ClearRoot();
    EXPECT_FALSE(form->ExplorerTree->isEnabled());
    EXPECT_FALSE(form->ExplorerList->isEnabled());
    EXPECT_TRUE(Listed().isEmpty());
    EXPECT_EQ(form->SelectedFolder(), QString());
    EXPECT_TRUE(form->SelectedPaths().isEmpty());

    const QString gone = TestEnv::NewTempDir();
    // A folder made and then removed, so SetRoot gets a path that no longer exists.
    QDir(gone).removeRecursively();
    const QString fallback = TestEnv::NewTempDir();
    ApplicationOption.DefaultProjectPath = fallback;
    // The missing root falls back to DefaultProjectPath.
    form->SetRoot(gone);
    EXPECT_EQ(form->SelectedFolder(), fallback);

    // When the default path is gone too, the documents folder is used; it is created first so the
    // fall-back has somewhere to land.
    ApplicationOption.DefaultProjectPath = gone;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(documents));
    form->SetRoot(gone);
    EXPECT_EQ(form->SelectedFolder(), documents);
}

TEST_F(QueryExplorer, ClearRootParksTheTreeAtTheDocumentsFolderAndShowsNothing)
{
    const QString documents = TestEnv::NewTempDir() + QStringLiteral("/書類");
    ASSERT_TRUE(QDir().mkpath(documents));
    QFile(QDir(documents).filePath(QStringLiteral("in-documents.sql"))).open(QIODevice::WriteOnly);
    // Points the documents folder at a fresh folder with a non-ASCII name that holds a query file;
    // the assert confirms QStandardPaths picks it up.
    SetUserDir("XDG_DOCUMENTS_DIR", documents);
    ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documents);
    Touch(QStringLiteral("q.sql"));
    form->SetRoot(folder);
    ASSERT_TRUE(ListShows({"q.sql"}));

    form->ClearRoot();
    // The tree is parked at the documents folder but shows no rows, and the file there is not
    // listed.
    EXPECT_EQ(form->ExplorerTree->RootFolder(), documents);
    EXPECT_FALSE(form->ExplorerTree->isEnabled());
    EXPECT_FALSE(form->ExplorerList->isEnabled());
    EXPECT_EQ(form->ExplorerTree->model()->rowCount(form->ExplorerTree->rootIndex()), 0);
    EXPECT_EQ(form->SelectedFolder(), QString());
    // With no folder, the New menu creates nothing and returns an empty path.
    EXPECT_EQ(form->VirtualShellNewMenuCreateNewFile(), QString());
    // Lets pending model updates run before the list is checked.
    QApplication::processEvents();
    EXPECT_TRUE(Listed().isEmpty());
}

TEST_F(QueryExplorer, NewItemsNeverOverwriteAndOpenTheirNameForEditing)
{
    // The prompter collects messages and supplies scripted answers, so no dialog waits for a user.
    ScriptedPrompter prompter;
    form->SetRoot(folder);
    ASSERT_TRUE(ListShows({}));
    form->NewTextDocument();
    // A new document starts editing its name.
    ASSERT_TRUE(WaitUntil([&] { return form->ExplorerList->IsEditingName(); }));
    form->NewTextDocument();
    // The second document gets the " (2)" suffix instead of replacing the first, is selected alone
    // and is empty.
    const QString second = Path(QStringLiteral("新しいテキスト ドキュメント (2).txt"));
    ASSERT_TRUE(WaitUntil([&] { return form->ExplorerList->SelectedPaths() == QStringList({second}); }));
    EXPECT_TRUE(form->ExplorerList->IsEditingName());
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("新しいテキスト ドキュメント.txt"))).isFile());
    EXPECT_EQ(QFileInfo(second).size(), 0);

    form->NewFolder();
    // Folders follow the same numbering.
    form->NewFolder();
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("新しいフォルダ"))).isDir());
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("新しいフォルダ (2)"))).isDir());

    // The user's templates, each under its own name.
    const QString templates = TestEnv::NewTempDir();
    WriteBytes(QDir(templates).filePath(QStringLiteral("雛形.sql")), "SELECT * FROM t;");
    // TemplateFiles lists the files in the XDG templates folder.
    SetUserDir("XDG_TEMPLATES_DIR", templates);
    EXPECT_EQ(QueryExplorerNewItems::TemplateFiles(), QStringList({QDir(templates).filePath(QStringLiteral("雛形.sql"))}));
    for (int i = 0; i < 2; ++i)
        form->NewFromTemplate(QDir(templates).filePath(QStringLiteral("雛形.sql")));
    QFile copy(Path(QStringLiteral("雛形 (2).sql")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("SELECT * FROM t;"));
    // Nothing was asked or reported.
    EXPECT_TRUE(prompter.Messages().isEmpty());
    // Without the config file there is no templates folder, so there are no templates.
    QFile::remove(UserDirsFile());
    EXPECT_TRUE(QueryExplorerNewItems::TemplateFiles().isEmpty());

    // Parked, the menu creates nothing.
    form->ClearRoot();
    EXPECT_EQ(form->VirtualShellNewMenuCreateNewFile(), QString());
}

TEST_F(QueryExplorer, ARenameToATakenEmptyOrSlashedNameIsRefused)
{
    ScriptedPrompter prompter;
    Touch(QStringLiteral("a.sql"), "A");
    Touch(QStringLiteral("b.sql"), "B");
    form->SetRoot(folder);
    ASSERT_TRUE(ListShows({"a.sql", "b.sql"}));
    QAbstractItemModel* model = form->ExplorerList->model();
    const QModelIndex a = form->ExplorerList->IndexOfPath(Path(QStringLiteral("a.sql")));
    // Taken, empty, blank and slashed names are all refused, each with a message; the first
    // message says the name exists.
    for (const char* name : {"b.sql", "", "  ", "x/y.sql"})
        EXPECT_FALSE(model->setData(a, QString::fromUtf8(name))) << name;
    EXPECT_EQ(prompter.MessageTexts().size(), 4);
    EXPECT_TRUE(prompter.MessageTexts().first().contains(QStringLiteral("すでに存在します")));
    QFile b(Path(QStringLiteral("b.sql")));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    // b.sql still holds its own contents, so the refused rename overwrote nothing.
    EXPECT_EQ(b.readAll(), QByteArray("B"));

    // A valid name renames the file on disk, and a.sql is gone.
    EXPECT_TRUE(model->setData(a, QStringLiteral("名前.sql")));
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("名前.sql"))).isFile());
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("a.sql"))));
}

TEST_F(QueryExplorer, DeleteMovesTheSelectedItemsToTheTrashAfterAYes)
{
    ScriptedPrompter prompter;
    Touch(QStringLiteral("one.sql"));
    Touch(QStringLiteral("two.sql"));
    Touch(QStringLiteral("keep.sql"));
    form->SetRoot(folder);
    ASSERT_TRUE(ListShows({"keep.sql", "one.sql", "two.sql"}));
    Select({QStringLiteral("one.sql"), QStringLiteral("two.sql")});
    // Paths come back in list order.
    EXPECT_EQ(form->SelectedPaths(), QStringList({Path(QStringLiteral("one.sql")), Path(QStringLiteral("two.sql"))}));

    // The answer is scripted before the call; No leaves the files in place.
    prompter.AnswerMessage(QMessageBox::No);
    form->DeleteSelected();
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("one.sql"))));
    prompter.AnswerMessage(QMessageBox::Yes);
    form->DeleteSelected();
    // The question states how many items are selected.
    EXPECT_EQ(prompter.MessageTexts().last(), QStringLiteral("選択した 2 個の項目をごみ箱に移動しますか？"));
    // Trash/files under the generic data location is the freedesktop trash folder where moved
    // files land.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/files");
    for (const char* name : {"one.sql", "two.sql"}) {
        EXPECT_FALSE(QFileInfo::exists(Path(QLatin1String(name)))) << name;
        EXPECT_TRUE(QFileInfo(QDir(trash).filePath(QLatin1String(name))).isFile()) << name;
    }
    // The unselected file stays, and the list follows the disk.
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("keep.sql"))));
    EXPECT_TRUE(ListShows({"keep.sql"}));
}

} // namespace
