// The layer's type table: declared type names to field types; dates stored as text.
#include "platform/ado/AdoCellValue.h"
#include "platform/ado/AdoTypeTable.h"

#include <gtest/gtest.h>

TEST(AdoTypeTable, DeclaredTypesGiveTheirFieldTypesAndOrdinaryStringsAreNotMemos)
{
    struct Case {
        const char* declared;
        TAdoFieldType type;
        int size;
    };
    const Case cases[] = {
        {"TEXT", TAdoFieldType::WideString, 0},      {"text", TAdoFieldType::WideString, 0},
        {"VARCHAR", TAdoFieldType::WideString, 0},   {"VARCHAR(20)", TAdoFieldType::WideString, 20},
        {"NVARCHAR(5)", TAdoFieldType::WideString, 5}, {"CHARACTER VARYING(9)", TAdoFieldType::WideString, 9},
        {"CHAR(3)", TAdoFieldType::FixedChar, 3},    {"CHAR", TAdoFieldType::WideString, 0},
        {"CLOB", TAdoFieldType::WideMemo, 0},        {"LONGTEXT", TAdoFieldType::WideMemo, 0},
        {"MEMO", TAdoFieldType::WideMemo, 0},        {"INTEGER", TAdoFieldType::Integer, 0},
        {"BIGINT", TAdoFieldType::Largeint, 0},      {"BOOLEAN", TAdoFieldType::Boolean, 0},
        {"NUMERIC(10,2)", TAdoFieldType::BCD, 0},    {"DATE", TAdoFieldType::Date, 0},
        {"DATETIME", TAdoFieldType::DateTime, 0},    {"TIME", TAdoFieldType::Time, 0},
        {"BLOB", TAdoFieldType::Blob, 0},            {"", TAdoFieldType::Unknown, 0},
    };
    for (const Case& c : cases) {
        const TAdoFieldDef def = AdoFieldDefFromDeclaredType("f", c.declared);
        EXPECT_EQ(def.DataType, c.type) << c.declared;
        EXPECT_EQ(def.Size, c.size) << c.declared;
    }
    EXPECT_EQ(AdoFieldDefFromDeclaredType("f", "NUMERIC(10,2)").Scale, 2);
    for (const char* name : {"text", "TEXT", "varchar", "character varying", "bpchar"})
        EXPECT_TRUE(AdoIsOrdinaryStringTypeName(name)) << name;
    for (const char* name : {"json", "xml", "CLOB", "bytea", "LONGTEXT"})
        EXPECT_FALSE(AdoIsOrdinaryStringTypeName(name)) << name;
}

TEST(AdoCellValue, StoredDateTextsReadAsEveryAcceptedFormReadsThem)
{
    // The digit-by-digit reading of the usual layouts gives what the format list gives, for
    // every text: same value, same refusals.
    auto byFormats = [](const QString& stored) {
        const QString text = stored.trimmed();
        for (const char* format : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss",
                                   "yyyy-MM-dd", "yyyy/MM/dd HH:mm:ss", "yyyy/MM/dd"}) {
            const QDateTime parsed = AdoCellValue::ParseWallClock(text, QLatin1String(format));
            if (parsed.isValid())
                return parsed;
        }
        return QDateTime();
    };
    const char* const texts[] = {
        "2024-01-05", "2024-01-05 10:20:30", "2024-01-05 10:20:30.250", "2024-01-05T10:20:30", "2024/01/05",
        "2024/01/05 10:20:30", " 2024-01-05 10:20:30 ", "2024-1-5", "2024-01-05 9:20:30", "2024-01-05 10:20:30.5",
        "2024-01-05T10:20:30.250", "2024/01/05T10:20:30", "2024/01/05 10:20:30.250", "2024-01/05", "2024-02-30",
        "2024-01-05 24:00:00", "2024-01-05 10:60:00", "2024-13-01", "0000-01-01", "2024-01-05 10:20", "abcd-01-05",
        "2024-01-05X10:20:30", "", "2024-01-05 10:20:30.2500",
    };
    for (const char* text : texts) {
        const QString stored = QString::fromLatin1(text);
        EXPECT_EQ(AdoCellValue::ParseStoredDateTime(stored), byFormats(stored)) << text;
    }
    EXPECT_EQ(AdoCellValue::ParseStoredDateTime(QStringLiteral("2024-01-05 10:20:30.250")),
              AdoCellValue::WallClock(QDate(2024, 1, 5), QTime(10, 20, 30, 250)));
    EXPECT_FALSE(AdoCellValue::ParseStoredDateTime(QStringLiteral("2024-02-30")).isValid());
}
