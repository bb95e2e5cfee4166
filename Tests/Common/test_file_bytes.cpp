#include "Common/FileBytes.h"

#include "TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QString WrittenFile(const QByteArray& data)
{
    const QString path = TestEnv::NewTempDir() + "/large.sql";
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(data), data.size());
    return path;
}

} // namespace

TEST(FileBytes, SmallAndLargeFilesGiveTheirBytes)
{
    for (const qsizetype size : {qsizetype(0), qsizetype(10), qsizetype(3 << 20)}) {
        QByteArray data(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            data[i] = static_cast<char>(i * 7);
        TFileBytes bytes;
        ASSERT_TRUE(bytes.Load(WrittenFile(data)));
        EXPECT_TRUE(bytes.Bytes() == data) << size;
        EXPECT_FALSE(bytes.Shortened());
    }
    TFileBytes missing;
    EXPECT_FALSE(missing.Load(TestEnv::NewTempDir() + "/missing.sql"));
}

TEST(FileBytes, AFileCutShortWhileReadReadsAsZerosAndSaysSo)
{
    // Another program empties the file while its bytes are in use: the pages past the new end
    // read as zeros instead of ending the program, and the reader learns to read again.
    const QString path = WrittenFile(QByteArray(2 << 20, 'a'));
    {
        TFileBytes bytes;
        ASSERT_TRUE(bytes.Load(path));
        ASSERT_TRUE(QFile::resize(path, 4096));
        const QByteArray& data = bytes.Bytes();
        ASSERT_EQ(data.size(), 2 << 20);
        EXPECT_EQ(data.at(0), 'a');
        EXPECT_EQ(data.at(data.size() - 1), '\0');
        EXPECT_EQ(data.count('\0'), data.size() - 4096);
        EXPECT_TRUE(bytes.Shortened());
    }
    // The next file starts unmarked.
    TFileBytes next;
    ASSERT_TRUE(next.Load(WrittenFile(QByteArray(1 << 20, 'b'))));
    EXPECT_EQ(next.Bytes().count('b'), 1 << 20);
    EXPECT_FALSE(next.Shortened());
}
