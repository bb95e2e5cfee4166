// Connection strings in the ADO form, and UDL files.
#include "TestEnv.h"
#include "platform/ado/AdoConnectionString.h"
#include "platform/ado/AdoError.h"
#include "platform/ado/AdoUdlFile.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(AdoConnectionString, ParsesQuotedValuesAndKeepsOrderAndSpelling)
{
    const TAdoConnectionString cs(
        "Provider=MSDASQL.1; Persist Security Info=False;User ID=sa;"
        "Extended Properties=\"DSN=my dsn;UID=sa;PWD=a;b\";Data Source='it''s'");
    ASSERT_EQ(cs.Pairs().size(), 5);
    EXPECT_EQ(cs.Pairs()[1].first, "Persist Security Info");
    EXPECT_EQ(cs.Value("user id"), "sa");
    EXPECT_EQ(cs.Value("EXTENDED PROPERTIES"), "DSN=my dsn;UID=sa;PWD=a;b");
    EXPECT_EQ(cs.Value("Data Source"), "it's");
    EXPECT_EQ(cs.ProviderKind(), TAdoProviderKind::Odbc);
    // Written back and read again, nothing changes.
    EXPECT_EQ(TAdoConnectionString(cs.ToString()).Pairs(), cs.Pairs());
}

TEST(AdoConnectionString, ProviderKinds)
{
    struct Case {
        const char* text;
        TAdoProviderKind kind;
    };
    const Case cases[] = {
        {"DSN=x;UID=u", TAdoProviderKind::Odbc},
        {"DRIVER={SQLite3};Database=/tmp/a", TAdoProviderKind::Odbc},
        {"Provider=MSDASQL;Data Source=x", TAdoProviderKind::Odbc},
        {"Provider=msdasql.1;Data Source=x", TAdoProviderKind::Odbc},
        {"Provider=SQLite;Data Source=/tmp/a.db", TAdoProviderKind::Sqlite},
        {"FILE NAME=/tmp/a;b.udl", TAdoProviderKind::UdlFile},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb", TAdoProviderKind::Unsupported},
        {"Provider=SQLOLEDB.1;Data Source=srv", TAdoProviderKind::Unsupported},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TAdoConnectionString(c.text).ProviderKind(), c.kind) << c.text;
}

TEST(AdoConnectionString, UdlPathMayHoldSemicolons)
{
    EXPECT_EQ(TAdoConnectionString("FILE NAME=/tmp/a;b.udl").Value("File Name"), "/tmp/a;b.udl");
    EXPECT_EQ(TAdoConnectionString("File Name=\"/tmp/x;y.udl\"").Value("File Name"), "/tmp/x;y.udl");
}

TEST(AdoConnectionString, OdbcStringMapsAdoKeysAndDropsAdoOnlyOnes)
{
    const TAdoConnectionString cs("Provider=MSDASQL.1;Persist Security Info=True;Data Source=PG;User ID=u;"
                                  "Password=p;Connect Timeout=5;Extended Properties=\"Port=5432;SSLmode=disable\"");
    EXPECT_EQ(cs.OdbcConnectionString(), "DSN=PG;UID=u;PWD=p;Port=5432;SSLmode=disable");
    EXPECT_EQ(cs.OdbcDsn(), "PG");
    EXPECT_EQ(cs.UserName(), "u");
    EXPECT_EQ(cs.Password(), "p");
    // A value with ";" is braced for ODBC.
    EXPECT_EQ(TAdoConnectionString("DRIVER=SQLite3;Database=\"/tmp/a;b.db\"").OdbcConnectionString(),
              "DRIVER=SQLite3;Database={/tmp/a;b.db}");
    EXPECT_EQ(TAdoConnectionString("DRIVER={PostgreSQL Unicode};PWD={x}}y}").Password(), "x}y");
}

TEST(AdoConnectionString, StoredFormDropsPasswordsUnlessPersisted)
{
    const TAdoConnectionString plain("Provider=MSDASQL.1;Data Source=PG;User ID=u;Password=secret;"
                                     "Extended Properties=\"DSN=PG;PWD=secret2\"");
    EXPECT_FALSE(plain.PersistSecurityInfo());
    const QString stored = plain.StoredForm();
    EXPECT_FALSE(stored.contains("secret")) << stored.toStdString();
    EXPECT_TRUE(stored.contains("User ID=u"));
    EXPECT_FALSE(TAdoConnectionString("DSN=x;UID=u;PWD=pw").StoredForm().contains("pw"));
    EXPECT_FALSE(TAdoConnectionString("DSN=x;PWD=pw").MaskedForm().contains("pw"));

    const TAdoConnectionString persisted("Provider=MSDASQL.1;Persist Security Info=True;Data Source=PG;Password=kept");
    EXPECT_TRUE(persisted.PersistSecurityInfo());
    EXPECT_TRUE(persisted.StoredForm().contains("Password=kept"));
}

TEST(AdoConnectionString, UnterminatedQuoteIsAnError)
{
    EXPECT_THROW(TAdoConnectionString("Data Source=\"abc"), EAdoError);
}

TEST(AdoUdlFile, WritesUtf16WithBomAndReadsTheStringBack)
{
    const QString path = TestEnv::NewTempDir() + "/a;b 接続.udl";
    const QString text = "Provider=SQLite;Data Source=/tmp/データ.db";
    WriteUdlFile(path, text);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QString expected = "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n" + text + "\r\n";
    EXPECT_EQ(bytes, QByteArray("\xFF\xFE", 2)
                         + QByteArray(reinterpret_cast<const char*>(expected.utf16()), expected.size() * 2));
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    EXPECT_EQ(ReadUdlFile(path), text);
    EXPECT_THROW(ReadUdlFile(path + ".missing"), EAdoError);
}

TEST(AdoUdlFile, AnOverwrittenFileIsOwnerOnlyAndAFailedWriteRaises)
{
    const QString dir = TestEnv::NewTempDir();
    const QString path = dir + "/shared.udl";
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    QFile::setPermissions(path, QFileDevice::Permissions(0x6666)); // readable and writable by all
    WriteUdlFile(path, "Provider=SQLite;Data Source=a.db");
    EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(ReadUdlFile(path), "Provider=SQLite;Data Source=a.db");
    // A folder that is a file: nothing can be written there.
    EXPECT_THROW(WriteUdlFile(path + "/inner.udl", "Provider=SQLite"), EAdoError);
}
