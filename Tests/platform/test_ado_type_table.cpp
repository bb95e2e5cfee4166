// The layer's type table: declared type names to field types.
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
