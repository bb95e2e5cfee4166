/*
 * Tests QuoteCatalogObjectName. For the given DBMS it quotes a name only when the server would
 * misread it unquoted: spaces, quote characters, non-ASCII text, a leading digit, letter case the
 * server would fold, or a reserved word. Schema and name are quoted separately and joined with a
 * dot. A quote character inside a name is doubled, and MySQL uses backticks.
 */
#include "core/CatalogNames.h"

#include <gtest/gtest.h>

TEST(CatalogNames, QuotesOnlyWhatTheServerWouldMisread)
{
    struct Case {
        const char* schema;
        const char* name;
        const char* dbms;
        const char* expected;
    };
    const Case cases[] = {
        {"", "items", "SQLite", "items"},
        {"", "Items", "SQLite", "Items"},                        // case kept by the server
        {"", "order list", "SQLite", "\"order list\""},
        {"", "a\"b", "SQLite", "\"a\"\"b\""},
        {"", "社員", "SQLite", "\"社員\""},
        {"", "1st", "SQLite", "\"1st\""},
        {"sales", "items", "PostgreSQL", "sales.items"},
        {"sales", "Items", "PostgreSQL", "sales.\"Items\""},     // would fold to items
        {"Sales", "ITEMS", "Oracle", "\"Sales\".ITEMS"},          // would fold to SALES
        {"dbo", "my table", "Microsoft SQL Server", "dbo.\"my table\""},
        {"", "my`tab", "MySQL", "`my``tab`"},
        {"", "user", "PostgreSQL", "\"user\""},                  // else CURRENT_USER
        {"dbo", "Order", "Microsoft SQL Server", "dbo.\"Order\""}, // reserved in any case
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuoteCatalogObjectName(QString::fromUtf8(c.schema), QString::fromUtf8(c.name), QString::fromUtf8(c.dbms)),
                  QString::fromUtf8(c.expected))
            << c.name << " on " << c.dbms;
}
