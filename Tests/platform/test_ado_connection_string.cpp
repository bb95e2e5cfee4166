// Connection strings in the ADO form, and UDL files.
#include "TestEnv.h"
#include "TestFifo.h"
#include "platform/ado/AdoConnection.h"
#include "platform/ado/AdoConnectionString.h"
#include "platform/ado/AdoError.h"
#include "platform/ado/AdoUdlFile.h"

#include <QFile>
#include <gtest/gtest.h>
#include <random>

// Exercises the ADO-style connection string type from parsing to output. Parsing handles double
// quotes, doubled single quotes and case-insensitive lookup, and it keeps the order and spelling
// of keys; the tests also cover provider classification, translation to an ODBC string, and the
// stored and masked forms that remove or hide passwords. A seeded random round trip writes pairs
// and parses them back, in both ADO and ODBC syntax, and expects the identical list. The UDL
// helpers are checked for their exact bytes, for rewriting a file so only its owner can read and
// write it, and for raising on missing, unwritable or FIFO paths. A failed open through a missing
// UDL file must name the path but not the password.
TEST(AdoConnectionString, ParsesQuotedValuesAndKeepsOrderAndSpelling)
{
    // The Extended Properties value is double-quoted so its inner semicolons stay inside one
    // value, and 'it''s' shows a doubled single quote collapsing to one; the blank after the first
    // semicolon is not kept in the next key.
    const TAdoConnectionString cs(
        "Provider=MSDASQL.1; Persist Security Info=False;User ID=sa;"
        "Extended Properties=\"DSN=my dsn;UID=sa;PWD=a;b\";Data Source='it''s'");
    // Five pairs, because the quoted semicolons split nothing: Provider, Persist Security Info,
    // User ID, Extended Properties and Data Source.
    ASSERT_EQ(cs.Pairs().size(), 5);
    EXPECT_EQ(cs.Pairs()[1].first, "Persist Security Info");
    // Lookup ignores the case of the key, while Pairs() keeps each key exactly as written.
    EXPECT_EQ(cs.Value("user id"), "sa");
    EXPECT_EQ(cs.Value("EXTENDED PROPERTIES"), "DSN=my dsn;UID=sa;PWD=a;b");
    EXPECT_EQ(cs.Value("Data Source"), "it's");
    // The ODBC provider name still classifies as ODBC with a version suffix after it.
    EXPECT_EQ(cs.ProviderKind(), TAdoProviderKind::Odbc);
    // Written back and read again, nothing changes.
    EXPECT_EQ(TAdoConnectionString(cs.ToString()).Pairs(), cs.Pairs());
}

TEST(AdoConnectionString, ProviderKinds)
{
    // One input text and the provider kind it must classify as.
    struct Case {
        const char* text;
        TAdoProviderKind kind;
    };
    // A bare DSN or DRIVER key classifies as ODBC with no Provider at all; provider names match in
    // any case and with or without a version suffix; FILE NAME means a UDL file; any other
    // provider is Unsupported rather than a parse error.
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
    // The text is streamed into the failure message so the failing case is named.
    for (const Case& c : cases)
        EXPECT_EQ(TAdoConnectionString(c.text).ProviderKind(), c.kind) << c.text;
}

TEST(AdoConnectionString, UdlPathMayHoldSemicolons)
{
    // Unquoted, the semicolon inside the path stays in the FILE NAME value instead of starting a
    // key "b.udl", and the lookup finds it under a differently cased key.
    EXPECT_EQ(TAdoConnectionString("FILE NAME=/tmp/a;b.udl").Value("File Name"), "/tmp/a;b.udl");
    // Quoted, the same path comes back with the quotes removed.
    EXPECT_EQ(TAdoConnectionString("File Name=\"/tmp/x;y.udl\"").Value("File Name"), "/tmp/x;y.udl");
}

TEST(AdoConnectionString, OdbcStringMapsAdoKeysAndDropsAdoOnlyOnes)
{
    // Data Source maps to DSN, User ID to UID and Password to PWD; Provider, Persist Security Info
    // and Connect Timeout have no ODBC counterpart and are dropped; the pairs inside Extended
    // Properties are appended after them, unquoted.
    const TAdoConnectionString cs("Provider=MSDASQL.1;Persist Security Info=True;Data Source=PG;User ID=u;"
                                  "Password=p;Connect Timeout=5;Extended Properties=\"Port=5432;SSLmode=disable\"");
    EXPECT_EQ(cs.OdbcConnectionString(), "DSN=PG;UID=u;PWD=p;Port=5432;SSLmode=disable");
    EXPECT_EQ(cs.OdbcDsn(), "PG");
    EXPECT_EQ(cs.UserName(), "u");
    EXPECT_EQ(cs.Password(), "p");
    // A value with ";" is braced for ODBC.
    EXPECT_EQ(TAdoConnectionString("DRIVER=SQLite3;Database=\"/tmp/a;b.db\"").OdbcConnectionString(),
              "DRIVER=SQLite3;Database={/tmp/a;b.db}");
    // Inside a braced ODBC value a doubled closing brace stands for one brace, so {x}}y} reads as
    // x}y.
    EXPECT_EQ(TAdoConnectionString("DRIVER={PostgreSQL Unicode};PWD={x}}y}").Password(), "x}y");
}

TEST(AdoConnectionString, StoredFormDropsPasswordsUnlessPersisted)
{
    // No Persist Security Info key is present, so it counts as False.
    const TAdoConnectionString plain("Provider=MSDASQL.1;Data Source=PG;User ID=u;Password=secret;"
                                     "Extended Properties=\"DSN=PG;PWD=secret2\"");
    EXPECT_FALSE(plain.PersistSecurityInfo());
    // The stored form is what may be kept, so it must lose both the ADO Password and the PWD
    // inside Extended Properties while keeping the user name.
    const QString stored = plain.StoredForm();
    EXPECT_FALSE(stored.contains("secret")) << stored.toStdString();
    EXPECT_TRUE(stored.contains("User ID=u"));
    // A bare ODBC string loses its PWD in the stored form as well.
    EXPECT_FALSE(TAdoConnectionString("DSN=x;UID=u;PWD=pw").StoredForm().contains("pw"));
    // The masked form hides the password instead of showing it.
    EXPECT_FALSE(TAdoConnectionString("DSN=x;PWD=pw").MaskedForm().contains("pw"));

    // With Persist Security Info=True the stored form keeps the password as written.
    const TAdoConnectionString persisted("Provider=MSDASQL.1;Persist Security Info=True;Data Source=PG;Password=kept");
    EXPECT_TRUE(persisted.PersistSecurityInfo());
    EXPECT_TRUE(persisted.StoredForm().contains("Password=kept"));
}

TEST(AdoConnectionString, UnterminatedQuoteIsAnError)
{
    // A quote that never closes makes the constructor raise, rather than taking the rest of the
    // text as the value.
    EXPECT_THROW(TAdoConnectionString("Data Source=\"abc"), EAdoError);
}

TEST(AdoUdlFile, WritesUtf16WithBomAndReadsTheStringBack)
{
    // The file name holds a semicolon, a blank and non-ASCII text, so the path must reach the file
    // system unchanged.
    const QString path = TestEnv::NewTempDir() + "/a;b 接続.udl";
    const QString text = "Provider=SQLite;Data Source=/tmp/データ.db";
    WriteUdlFile(path, text);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The expected content is a section header line, a comment line and then the string, each
    // ended by CRLF.
    const QString expected = "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n" + text + "\r\n";
    // A little-endian byte-order mark, then the text as raw UTF-16 code units in host order;
    // size() counts code units, so times two gives the byte length.
    EXPECT_EQ(bytes, QByteArray("\xFF\xFE", 2)
                         + QByteArray(reinterpret_cast<const char*>(expected.utf16()), expected.size() * 2));
    // A new file must be unreadable by group and others, since the string it holds may carry a
    // password.
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    // Reading drops the header lines and the line ending and returns only the string.
    EXPECT_EQ(ReadUdlFile(path), text);
    // A missing file raises rather than yielding an empty string.
    EXPECT_THROW(ReadUdlFile(path + ".missing"), EAdoError);
}

TEST(AdoUdlFile, AnOverwrittenFileIsOwnerOnlyAndAFailedWriteRaises)
{
    const QString dir = TestEnv::NewTempDir();
    // The file already exists and is then opened to everyone, so the check below shows that a
    // rewrite narrows its permissions instead of keeping them.
    const QString path = dir + "/shared.udl";
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    QFile::setPermissions(path, QFileDevice::Permissions(0x6666)); // readable and writable by all
    WriteUdlFile(path, "Provider=SQLite;Data Source=a.db");
    // With the current user's bits masked off, exactly the owner read and write bits must remain:
    // no execute bit, nothing for group or others.
    EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The old content is replaced, not appended to.
    EXPECT_EQ(ReadUdlFile(path), "Provider=SQLite;Data Source=a.db");
    // A folder that is a file: nothing can be written there.
    EXPECT_THROW(WriteUdlFile(path + "/inner.udl", "Provider=SQLite"), EAdoError);
}

namespace {

// Values that each quoting rule has to get past: quotes and braces first, the separators, outer
// blanks, doubled quotes, and text around them.
const QStringList kHardValues = {"\"quote",  "'x'y",   "{abc",   "{abc}", "x}y",   "a;b", " lead",
                                 "trail ",   "\"\"",   "''",     "}",     "=",     "a=b", "",
                                 "日本;語",  "{x}}y}", "\"a;b\"", "'",     "\t{",   "a\"b'c"};

// A value built from the characters the readers treat specially, seeded so a failure repeats.
QString GeneratedValue(std::mt19937& random)
{
    static const QString alphabet = QStringLiteral("ab;\"'{}= \t\\/日");
    // Lengths run from 0 to 8, so empty values occur too.
    const int length = int(random() % 9);
    QString value;
    for (int i = 0; i < length; ++i)
        value += alphabet[qsizetype(random() % alphabet.size())];
    return value;
}

} // namespace

TEST(AdoConnectionString, EveryWrittenValueReadsBackAsItself)
{
    const QStringList keys = {"Provider", "Data Source", "Password", "User ID", "File Name",
                              "Extended Properties", "Persist Security Info", "Port"};
    // A fixed seed makes every run produce the same pairs, so a failing text can be reproduced.
    std::mt19937 random(20261212);
    // In the first kHardValues.size() rounds, the first pair takes the hard value of that round
    // and the rest are generated; later rounds use only generated values.
    for (int round = 0; round < 3000; ++round) {
        TConnectionPairs pairs;
        // Between 1 and 5 pairs per round, and keys are drawn independently, so duplicate keys
        // occur and must come back in their order.
        const int count = 1 + int(random() % 5);
        for (int i = 0; i < count; ++i) {
            // In round 3, for example, the first pair gets kHardValues[3], "{abc}", and any
            // further pairs get generated values.
            const QString value = round < kHardValues.size() && i == 0 ? kHardValues[round] : GeneratedValue(random);
            pairs.append({keys[qsizetype(random() % keys.size())], value});
        }
        // ToString must quote every value so that parsing returns the identical list, duplicates
        // and order included; ASSERT stops at the first failing text and prints it.
        const QString ado = TAdoConnectionString::FromPairs(pairs).ToString();
        ASSERT_EQ(TAdoConnectionString(ado).Pairs(), pairs) << ado.toStdString();
        // The ODBC syntax has its own brace quoting, and the same pairs must come back through
        // Parse.
        const QString odbc = AdoOdbcText::Write(pairs);
        ASSERT_EQ(AdoOdbcText::Parse(odbc), pairs) << odbc.toStdString();
    }
}

TEST(AdoConnectionString, OdbcValuesAreQuotedByOdbcRulesAndNeverReadAsAdo)
{
    for (const QString& password : kHardValues) {
        // The password enters only through SetValue, so it reaches the text solely through the
        // writer's quoting.
        TAdoConnectionString cs;
        cs.SetValue("Provider", "MSDASQL.1");
        cs.SetValue("Data Source", "PG");
        cs.SetValue("User ID", "u");
        cs.SetValue("Password", password);
        // Read back from ADO form, the password must be unchanged and must not leak into Data
        // Source or any other key.
        const TAdoConnectionString reread(cs.ToString());
        EXPECT_EQ(reread.Password(), password) << password.toStdString();
        EXPECT_EQ(reread.OdbcDsn(), "PG");
        // The derived ODBC string must quote the password by ODBC rules: parsed as ODBC, PWD must
        // be the original value with no ADO quotes in it.
        EXPECT_EQ(AdoOdbcText::Value(AdoOdbcText::Parse(reread.OdbcConnectionString()), "PWD"), password)
            << reread.OdbcConnectionString().toStdString();
    }
    // As ODBC writes them: a braced value keeps its quotes, a bare quote is an ordinary character.
    EXPECT_EQ(TAdoConnectionString("DSN=PG;PWD={\"quote}").Password(), "\"quote");
    // A single quote inside braces is kept as an ordinary character.
    EXPECT_EQ(TAdoConnectionString("DSN=PG;PWD={'x'y}").Password(), "'x'y");
    // Inside Extended Properties, single quotes around an ODBC value are characters of the value,
    // not ADO quoting.
    EXPECT_EQ(TAdoConnectionString("Extended Properties=\"DSN=PG;PWD='x'y\"").Password(), "'x'y");
    // A braced ODBC value is written back braced and unchanged.
    EXPECT_EQ(TAdoConnectionString("DSN=PG;PWD={\"quote}").OdbcConnectionString(), "DSN=PG;PWD={\"quote}");
}

TEST(AdoConnectionString, PasswordsAreStrippedAndMaskedWhereverTheyStand)
{
    // The password appears in a second Extended Properties pair, under several Password and PWD
    // spellings and cases, after a FILE NAME, quoted with a brace inside, and braced with a
    // semicolon inside.
    const QString texts[] = {
        "Provider=MSDASQL.1;Extended Properties=\"DSN=PG\";Extended Properties=\"UID=u;PWD=secret1\"",
        "Provider=MSDASQL.1;Password=secret1;Data Source=PG;PWD=secret2;password=secret3",
        "FILE NAME=/tmp/a.udl;Password=secret1",
        "File Name=/tmp/a;b.udl;User ID=u;PWD=\"{secret1\"",
        "Provider=MSDASQL.1;Extended Properties=\"DSN=PG;PWD={sec;ret1}\";Extended Properties=\"pwd=secret2\"",
    };
    for (const QString& text : texts) {
        const TAdoConnectionString cs(text);
        // Every password begins with "sec", so no fragment of any of them may remain in either
        // form.
        EXPECT_FALSE(cs.StoredForm().contains("sec")) << cs.StoredForm().toStdString();
        EXPECT_FALSE(cs.MaskedForm().contains("sec")) << cs.MaskedForm().toStdString();
        // Each text carries a password, so each masked form must show the mask in its place.
        EXPECT_TRUE(cs.MaskedForm().contains("********")) << text.toStdString();
    }
}

TEST(AdoConnectionString, AFileNameBeforeOtherPairsKeepsThem)
{
    // The semicolon in the path does not swallow the pairs after it: Password and Mode stay
    // separate keys.
    const TAdoConnectionString cs("FILE NAME=/tmp/a;b.udl;Password=p;Mode=Read");
    EXPECT_EQ(cs.Value("File Name"), "/tmp/a;b.udl");
    EXPECT_EQ(cs.Value("Password"), "p");
    EXPECT_EQ(cs.Value("Mode"), "Read");
    EXPECT_EQ(TAdoConnectionString(cs.ToString()).Pairs(), cs.Pairs());
    // Written back, the path is quoted so its semicolon cannot split it; the other values need no
    // quotes.
    EXPECT_EQ(cs.ToString(), "FILE NAME=\"/tmp/a;b.udl\";Password=p;Mode=Read");
}

TEST(AdoUdlFile, TheMissingFileMessageNamesThePathWithoutThePassword)
{
    const QString path = TestEnv::NewTempDir() + "/missing.udl";
    TAdoConnection connection;
    // The password follows the path, so a message built from the whole string would reveal it.
    connection.SetConnectionString("FILE NAME=" + path + ";Password=secret");
    try {
        connection.Open();
        FAIL() << "opened";
    } catch (const EAdoError& error) {
        // The message holds the path verbatim and nothing from the Password pair.
        EXPECT_EQ(error.message(), "UDL ファイル " + path + " を開けません。");
    }
}

TEST(UdlFile, AFifoIsRefusedAtOnce)
{
    // Opening a FIFO that has no writer for reading would block, so ReadUdlFile must raise without
    // opening it; ReaderWasStuck confirms that nothing waited.
    TestFifo fifo;
    EXPECT_THROW(ReadUdlFile(fifo.Path()), EAdoError);
    EXPECT_FALSE(fifo.ReaderWasStuck());
}
