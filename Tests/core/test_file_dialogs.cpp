// The file dialogs of the default prompter: every one names folders and files in Japanese, and
// each returns what was chosen in it (nothing when cancelled).
#include "TestEnv.h"

#include "core/Prompter.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

struct TSeenDialog {
    QString FolderType;
    QString FileType;
};

// Answers the next file dialog once it shows: records the type texts its provider gives, then
// accepts it with the names given (or cancels it when there are none).
TSeenDialog AnswerNextDialog(const QString& folder, const QString& file, const QStringList& choose,
                             const std::function<void()>& open)
{
    TSeenDialog seen;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no file dialog shown";
            return;
        }
        if (const QAbstractFileIconProvider* provider = dialog->iconProvider()) {
            seen.FolderType = provider->type(QFileInfo(folder));
            seen.FileType = provider->type(QFileInfo(file));
        }
        if (choose.isEmpty()) {
            dialog->reject();
            return;
        }
        for (const QString& name : choose)
            dialog->selectFile(name);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    open();
    return seen;
}

TEST(FileDialogs, NameTypesInJapaneseAndReturnWhatWasChosen)
{
    SetPrompter(nullptr);
    const QString dir = TestEnv::NewTempDir();
    const QString file = dir + "/a.sql";
    QFile(file).open(QIODevice::WriteOnly);
    QDir(dir).mkdir("sub");

    QString chosen;
    TSeenDialog seen = AnswerNextDialog(dir + "/sub", file, {file}, [&] {
        chosen = Prompter().OpenFileName("開く", dir, "SQL (*.sql)");
    });
    EXPECT_EQ(seen.FolderType, "フォルダ");
    EXPECT_EQ(seen.FileType, "SQL ファイル");
    EXPECT_EQ(chosen, file);

    seen = AnswerNextDialog(dir + "/sub", file, {dir + "/new.sql"}, [&] {
        chosen = Prompter().SaveFileName("保存", dir, "SQL (*.sql)");
    });
    EXPECT_EQ(seen.FolderType, "フォルダ");
    EXPECT_EQ(chosen, dir + "/new.sql");

    seen = AnswerNextDialog(dir + "/sub", file, {dir + "/sub"}, [&] {
        chosen = Prompter().FolderName("フォルダの選択", dir);
    });
    EXPECT_EQ(seen.FolderType, "フォルダ");
    EXPECT_EQ(QDir::cleanPath(chosen), dir + "/sub");

    int comboIndex = 0;
    seen = AnswerNextDialog(dir + "/sub", file, {}, [&] {
        chosen = Prompter().SaveFileNameEx("保存", dir + "/x.sql", "SQL (*.sql)", "sql", "文字コード",
                                           {"Shift-JIS", "UTF-8"}, comboIndex);
    });
    EXPECT_EQ(seen.FolderType, "フォルダ");
    EXPECT_TRUE(chosen.isEmpty()); // cancelled

    QStringList files;
    seen = AnswerNextDialog(dir + "/sub", file, {}, [&] { files = Prompter().OpenFileNames("開く", dir, "SQL (*.sql)"); });
    EXPECT_EQ(seen.FileType, "SQL ファイル");
    EXPECT_TRUE(files.isEmpty()); // cancelled
}

} // namespace
