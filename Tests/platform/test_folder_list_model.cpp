// The folder list model on real folders: the order of its rows, a big folder arriving in
// portions, changes on disk, renaming in place and leaving a folder while it is listed.
#include "TestEnv.h"
#include "WaitUntil.h"

#include "platform/shellviews/FolderListModel.h"

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QThreadPool>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

void Touch(const QString& path, const QByteArray& bytes = QByteArray())
{
    QFile file(path);
    // A failed ASSERT in this void helper ends only the helper, not the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Collects the Name column in row order; this is the snapshot the tests compare against.
QStringList Names(const TFolderListModel& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.index(row, TFolderListModel::NameColumn).data().toString();
    return names;
}

// Looks a row up by name, because rows shift while a listing arrives; "<not listed>" tells a
// missing row apart from an empty cell.
QString Cell(const TFolderListModel& model, const QString& name, int column)
{
    const int row = int(Names(model).indexOf(name));
    return row < 0 ? QStringLiteral("<not listed>") : model.index(row, column).data().toString();
}

// Each test gets a fresh temporary folder and a model that is still empty.
class FolderListModel : public ::testing::Test {
protected:
    QString folder = TestEnv::NewTempDir();
    TFolderListModel model;

    QString Path(const QString& name) const { return QDir(folder).filePath(name); }
    bool Shows(const QStringList& names)
    {
        // Listing is asynchronous, so this polls until the rows match exactly; on timeout, the
        // last listing seen is reported.
        const bool shown = WaitUntil([&] { return Names(model) == names; });
        if (!shown)
            ADD_FAILURE() << "listed: " << Names(model).join(u',').toStdString();
        return shown;
    }
};

TEST_F(FolderListModel, FoldersComeFirstThenNamesInCountingOrderLetterCaseAside)
{
    for (const char* name : {"file10.sql", "file9.sql", "B.sql", "a.sql", "notes"})
        Touch(Path(QString::fromUtf8(name)), "12345");
    QDir(folder).mkdir(QStringLiteral("zdir"));
    QDir(folder).mkdir(QStringLiteral("Adir"));
    model.SetFolder(folder);
    // Folders come first, and case is ignored; numbers compare by value, so file9 precedes file10,
    // and notes follows the f names.
    ASSERT_TRUE(Shows({"Adir", "zdir", "a.sql", "B.sql", "file9.sql", "file10.sql", "notes"}));

    // A folder shows an empty size cell, while a file's size cell has text.
    EXPECT_EQ(Cell(model, QStringLiteral("zdir"), TFolderListModel::SizeColumn), QString());
    EXPECT_EQ(Cell(model, QStringLiteral("zdir"), TFolderListModel::TypeColumn), QStringLiteral("フォルダ"));
    EXPECT_FALSE(Cell(model, QStringLiteral("a.sql"), TFolderListModel::SizeColumn).isEmpty());
    EXPECT_EQ(Cell(model, QStringLiteral("a.sql"), TFolderListModel::TypeColumn), QStringLiteral("SQL ファイル"));
    EXPECT_EQ(Cell(model, QStringLiteral("notes"), TFolderListModel::TypeColumn), QStringLiteral("ファイル"));
    EXPECT_EQ(model.FilePath(model.IndexOfPath(Path(QStringLiteral("B.sql")))), Path(QStringLiteral("B.sql")));
    // Only entries directly in the listed folder have an index; a file in a subfolder has none.
    EXPECT_FALSE(model.IndexOfPath(QDir(folder).filePath(QStringLiteral("zdir/a.sql"))).isValid());

    // An empty folder path clears every row.
    model.SetFolder(QString());
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(FolderListModel, ABigFolderArrivesInBoundedPortionsAllInOrder)
{
    // Two full portions plus 7 rows need at least three insertions if no portion exceeds
    // kPortionRows.
    const int files = 2 * TFolderListModel::kPortionRows + 7;
    QStringList expected;
    for (int i = 0; i < files; ++i) {
        expected << QStringLiteral("f%1").arg(i);
        Touch(Path(expected.last()));
    }
    QList<int> portions;
    // Each rowsInserted signal adds the size of one portion, last - first + 1.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
                     [&](const QModelIndex&, int first, int last) { portions << last - first + 1; });
    model.SetFolder(folder);
    ASSERT_TRUE(Shows(expected));
    EXPECT_GE(portions.size(), 3);
    EXPECT_LE(*std::max_element(portions.begin(), portions.end()), TFolderListModel::kPortionRows);
}

TEST_F(FolderListModel, ChangesOnDiskAreFollowed)
{
    Touch(Path(QStringLiteral("b.sql")), "1");
    Touch(Path(QStringLiteral("d.sql")), "1");
    model.SetFolder(folder);
    ASSERT_TRUE(Shows({"b.sql", "d.sql"}));

    Touch(Path(QStringLiteral("c.sql")));
    Touch(Path(QStringLiteral("a.sql")));
    ASSERT_TRUE(Shows({"a.sql", "b.sql", "c.sql", "d.sql"}));
    QFile::remove(Path(QStringLiteral("b.sql")));
    ASSERT_TRUE(Shows({"a.sql", "c.sql", "d.sql"}));

    // The one-byte file's size text is kept, so that the later 5000-byte replacement can be told
    // apart.
    const QString oneByte = Cell(model, QStringLiteral("d.sql"), TFolderListModel::SizeColumn);
    // Saved the safe way, a new file renamed over the old one: the folder itself changes.
    Touch(Path(QStringLiteral("d.sql.new")), QByteArray(5000, 'x'));
    ASSERT_EQ(std::rename(QFile::encodeName(Path(QStringLiteral("d.sql.new"))).constData(),
                          QFile::encodeName(Path(QStringLiteral("d.sql"))).constData()), 0);
    // The name d.sql is listed throughout, so only a changed size shows that the model re-read the
    // entry.
    EXPECT_TRUE(WaitUntil([&] { return Cell(model, QStringLiteral("d.sql"), TFolderListModel::SizeColumn) != oneByte; }));
}

TEST_F(FolderListModel, ARenameMovesTheRowToItsPlaceAndKeepsItSelected)
{
    for (const char* name : {"a.sql", "b.sql", "c.sql"})
        Touch(Path(QString::fromUtf8(name)));
    model.SetFolder(folder);
    ASSERT_TRUE(Shows({"a.sql", "b.sql", "c.sql"}));
    QItemSelectionModel selection(&model);
    selection.select(model.index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    // An empty name and a name containing a slash are both refused.
    for (const char* refused : {"", "x/y.sql"})
        EXPECT_FALSE(model.setData(model.index(0, 0), QString::fromUtf8(refused))) << refused;
    ASSERT_TRUE(model.setData(model.index(0, 0), QStringLiteral("d.sql")));
    // The row moves at once, without waiting: a.sql at row 0 becomes d.sql at row 2.
    EXPECT_EQ(Names(model), QStringList({"b.sql", "c.sql", "d.sql"}));
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("d.sql"))));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("a.sql"))));
    ASSERT_EQ(selection.selectedRows().size(), 1);
    // The selection follows the renamed row to its new place.
    EXPECT_EQ(selection.selectedRows().first().row(), 2);
    // The change notification that follows leaves the row where it is, selected. A file made
    // after the rename shows only through a listing that also saw the rename.
    Touch(Path(QStringLiteral("e.sql")));
    ASSERT_TRUE(Shows({"b.sql", "c.sql", "d.sql", "e.sql"}));
    ASSERT_EQ(selection.selectedRows().size(), 1);
    EXPECT_EQ(selection.selectedRows().first().row(), 2);
}

TEST_F(FolderListModel, AFolderLeftWhileItIsListedNeverMixesIntoTheNext)
{
    const QString big = TestEnv::NewTempDir();
    // A large folder keeps its listing running when the model is switched away from it.
    for (int i = 0; i < 3000; ++i)
        Touch(QDir(big).filePath(QStringLiteral("big%1").arg(i)));
    Touch(Path(QStringLiteral("small.sql")));
    model.SetFolder(big);
    QStringList inserted;
    // Connected only after leaving for the small folder, so any row the big listing still delivers
    // is recorded here.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model, [&](const QModelIndex&, int first, int last) {
        for (int row = first; row <= last; ++row)
            inserted << model.index(row, TFolderListModel::NameColumn).data().toString();
    });
    model.SetFolder(folder);
    ASSERT_TRUE(Shows({"small.sql"}));
    // Once both listings have ended and what they posted is delivered, the big folder's has had
    // every chance to arrive.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(kHangGuardMs));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(Names(model), QStringList({"small.sql"}));
    // left(200) keeps the failure message short, even if thousands of the big folder's names
    // slipped in.
    EXPECT_EQ(inserted.join(u',').left(200).toStdString(), "small.sql") << "rows of the folder left, even for a moment";
}

} // namespace
