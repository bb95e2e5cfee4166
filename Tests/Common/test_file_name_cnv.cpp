/*
 * Checks that ToLongPathName turns an existing file's path, whether messy or relative, into its
 * absolute clean path, and returns paths that do not exist, the empty one included, exactly as
 * given.
 */
#include "Common/FileNameCnv.h"

#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(FileNameCnv, ExistingFileGetsItsAbsoluteCleanPath)
{
    const QString dir = TestEnv::NewTempDir();
    QDir().mkpath(dir + "/sub");
    const QString file = dir + "/プロジェクト.vqp";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    EXPECT_EQ(ToLongPathName(dir + "/sub/.././/プロジェクト.vqp"), file);
    // The relative path below resolves against this new current directory.
    ASSERT_TRUE(QDir::setCurrent(dir + "/sub"));
    EXPECT_EQ(ToLongPathName("../プロジェクト.vqp"), file);
}

TEST(FileNameCnv, MissingPathComesBackUnchanged)
{
    const QString dir = TestEnv::NewTempDir();
    for (const QString& path : {dir + "/sub/../missing.vqp", QString("missing.vqp"), QString()})
        EXPECT_EQ(ToLongPathName(path), path);
}
