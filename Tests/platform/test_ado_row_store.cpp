// The row store: one thread appends rows while another reads the rows already published; and
// the date-time text of ODBC drivers (and the instants and money of PostgreSQL's) as it is
// stored there.
#include "platform/ado/AdoCellValue.h"
#include "platform/ado/AdoDateTimeText.h"
#include "platform/ado/AdoMoneyText.h"
#include "platform/ado/AdoRowStore.h"
#include "platform/ado/AdoSessionZone.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>

TEST(AdoRowStore, AReaderSeesEveryPublishedRowWhileTheWriterGrowsAndForgetsWhatWasRead)
{
    constexpr int kRows = 300000; // hundreds of blocks and dozens of byte chunks
    TAdoRowStore store(2);
    const auto textOf = [](int row) { return "row " + std::to_string(row) + std::string(size_t(row % 200), 'x'); };
    std::thread writer([&] {
        for (int row = 0; row < kRows; ++row) {
            store.BeginRow();
            store.SetInt(0, row);
            const std::string text = textOf(row);
            store.SetBytes(1, TAdoCellKind::Text, text.data(), text.size());
            store.EndRow();
            if (row % 97 == 0)
                store.Publish();
        }
        store.Publish();
    });
    int64_t next = 0;
    int mismatches = 0;
    while (next < kRows) {
        const int64_t published = store.RowCount();
        for (; next < published; ++next) {
            const auto [bytes, size] = store.Bytes(next, 1);
            if (store.Kind(next, 0) != TAdoCellKind::Int || store.Int(next, 0) != next
                || std::string(bytes, size) != textOf(int(next)))
                ++mismatches;
        }
        // As a forward-only cursor does, beside the writer.
        store.ReleaseRowsBefore(next);
    }
    writer.join();
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(store.FirstKeptRow(), (kRows - 1) / 1024 * 1024);
}

// A row copied into another store (after a row of its own there) reads as the original does,
// every kind of cell, an unreadable one among them.
TEST(AdoRowStore, ACopiedRowReadsAsTheOriginal)
{
    constexpr int kColumns = 10;
    TAdoRowStore from(kColumns);
    from.BeginRow();
    from.SetNull(0);
    from.SetUnreadable(1);
    from.SetInt(2, -42);
    from.SetReal(3, 0.30000000000000004);
    from.SetBool(4, true);
    from.SetBytes(5, TAdoCellKind::Text, "テキスト", std::strlen("テキスト"));
    from.SetBytes(6, TAdoCellKind::Blob, "\0\1\2", 3);
    from.SetDateTime(7, TAdoPackedDateTime::Pack(2024, 2, 29, 0, 0, 0, 0), TAdoCellKind::Date);
    from.SetDateTime(8, TAdoPackedDateTime::Pack(-43, 3, 15, 17, 53, 28, 123456), TAdoCellKind::DateTime);
    from.SetZonedDateTime(9, TAdoPackedDateTime::Pack(2024, 11, 3, 1, 30, 0, 0), -4 * 3600);
    from.EndRow();
    from.Publish();

    TAdoRowStore copy(kColumns);
    copy.BeginRow();
    for (int column = 0; column < kColumns; ++column)
        copy.SetInt(column, column);
    copy.EndRow();
    copy.AppendRow(from, 0);
    copy.Publish();
    ASSERT_EQ(copy.RowCount(), 2);
    for (int column = 0; column < kColumns; ++column) {
        EXPECT_EQ(copy.Kind(1, column), from.Kind(0, column)) << column;
        EXPECT_EQ(copy.IsUnreadable(1, column), from.IsUnreadable(0, column)) << column;
        EXPECT_EQ(ExactText(AdoCellValue::Exact(copy, 1, column, TAdoFieldType::Unknown)),
                  ExactText(AdoCellValue::Exact(from, 0, column, TAdoFieldType::Unknown)))
            << column;
        EXPECT_FALSE(copy.IsUnreadable(0, column)) << column;
    }
    EXPECT_TRUE(copy.IsUnreadable(1, 1));
}

TEST(AdoDateTimeText, FractionsAreKeptOtherFormsStayTextAndAZeroDateIsUnreadable)
{
    struct Case {
        TAdoCellKind kind;
        std::string text;
        std::string stored; // "y-m-d h:m:s.micro", "text:..." or "unreadable"
    };
    const Case cases[] = {
        {TAdoCellKind::Time, "10:20:30.123456", "0-0-0 10:20:30.123456"},
        {TAdoCellKind::Time, "10:20:30.5", "0-0-0 10:20:30.500000"},
        {TAdoCellKind::Time, "23:59:59", "0-0-0 23:59:59.000000"},
        {TAdoCellKind::Time, "10:20:30.123456700", "text:10:20:30.123456700"}, // finer than the store
        {TAdoCellKind::Time, "10:20:30.123456000", "0-0-0 10:20:30.123456"},
        {TAdoCellKind::Time, "24:00:00", "text:24:00:00"},
        {TAdoCellKind::Date, "2024-02-29", "2024-2-29 0:0:0.000000"},
        {TAdoCellKind::Date, "2023-02-29", "text:2023-02-29"},
        {TAdoCellKind::Date, "2024-01-05 10:00:00", "text:2024-01-05 10:00:00"},
        {TAdoCellKind::Date, "0000-00-00", "unreadable"},
        {TAdoCellKind::DateTime, "2024-01-05 10:20:30.25", "2024-1-5 10:20:30.250000"},
        {TAdoCellKind::DateTime, "2024-01-05", "2024-1-5 0:0:0.000000"},
        {TAdoCellKind::DateTime, "0000-00-00 00:00:00", "unreadable"},
        {TAdoCellKind::DateTime, "2024-01-05T10:20:30", "text:2024-01-05T10:20:30"},
        // Before the common era (psqlODBC keeps the "BC" of a timestamp): 44 BC is the year -43.
        {TAdoCellKind::DateTime, "0044-03-15 12:00:00.25 BC", "-43-3-15 12:0:0.250000"},
        {TAdoCellKind::DateTime, "0044-02-29 12:00:00 BC", "text:0044-02-29 12:00:00 BC"},
        {TAdoCellKind::DateTime, "0044-03-15 12:00:00 AD", "text:0044-03-15 12:00:00 AD"},
        {TAdoCellKind::Date, "0000-01-01", "text:0000-01-01"}, // no year of PostgreSQL's
    };
    TAdoRowStore store(1);
    for (const Case& c : cases) {
        store.BeginRow();
        AdoDateTimeText::Store(store, 0, c.kind, c.text.data(), c.text.size());
        store.EndRow();
    }
    store.Publish();
    for (size_t row = 0; row < std::size(cases); ++row) {
        const Case& c = cases[row];
        std::string stored;
        if (store.IsUnreadable(int64_t(row), 0)) {
            EXPECT_EQ(store.Kind(int64_t(row), 0), TAdoCellKind::Null);
            stored = "unreadable";
        } else if (store.Kind(int64_t(row), 0) == TAdoCellKind::Text) {
            const auto [bytes, size] = store.Bytes(int64_t(row), 0);
            stored = "text:" + std::string(bytes, size);
        } else {
            EXPECT_EQ(store.Kind(int64_t(row), 0), c.kind) << c.text;
            int y, mo, d, h, mi, s, micro;
            TAdoPackedDateTime::Unpack(store.Packed(int64_t(row), 0), y, mo, d, h, mi, s, micro);
            char text[64];
            snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d.%06d", y, mo, d, h, mi, s, micro);
            stored = text;
        }
        EXPECT_EQ(stored, c.stored) << c.text;
    }
}

// psqlODBC gives an instant as the session's wall clock: the zone gives the offset back where
// the wall clock shows one instant only, and the exact value writes it.
TEST(AdoDateTimeText, AnInstantKeepsTheOffsetItWasShownAtWhereTheWallClockNamesOneInstant)
{
    struct Case {
        const char* Zone;
        std::string Text;
        const char* Exact; // ExactText of the cell
    };
    const Case cases[] = {
        {"America/New_York", "2024-11-03 00:30:00", "2024-11-03 00:30:00-04"},
        {"America/New_York", "2024-11-03 01:30:00.123456", "2024-11-03 01:30:00.123456"}, // shown twice
        {"America/New_York", "2024-11-03 02:30:00", "2024-11-03 02:30:00-05"},
        {"America/New_York", "2024-03-10 02:30:00", "2024-03-10 02:30:00"}, // never shown
        {"America/New_York", "2024-03-10 03:30:00", "2024-03-10 03:30:00-04"},
        {"America/New_York", "1850-01-01 00:00:00", "1850-01-01 00:00:00-04:56:02"}, // local mean time
        {"Asia/Kolkata", "2024-01-05 10:20:30.25", "2024-01-05 10:20:30.250+05:30"},
        {"UTC", "2024-01-05 10:20:30", "2024-01-05 10:20:30+00"},
        {"<+09>-09", "2024-01-05 10:20:30", "2024-01-05 10:20:30+09"},
        {"UTC+3", "2024-01-05 10:20:30", "2024-01-05 10:20:30-03"}, // POSIX: three hours west
        {"No/Such_Zone", "2024-01-05 10:20:30", "2024-01-05 10:20:30"},
        // Local mean time, to the second.
        {"Asia/Tokyo", "1850-01-01 09:18:59", "1850-01-01 09:18:59+09:18:59"},
        // Before the common era: the local mean time still, on the proleptic Gregorian calendar
        // (1 BC is a leap year); psqlODBC keeps the "BC" of these.
        {"Asia/Kolkata", "0044-03-15 17:53:28 BC", "0044-03-15 17:53:28+05:53:28 BC"},
        {"America/New_York", "0001-12-31 19:03:58.5 BC", "0001-12-31 19:03:58.500-04:56:02 BC"},
        {"UTC", "0001-02-29 12:00:00 BC", "0001-02-29 12:00:00+00 BC"},
        // A zone given as a rule applies it in every year.
        {"EST5EDT,M3.2.0,M11.1.0", "0001-05-31 20:00:00", "0001-05-31 20:00:00-04"},
        {"EST5EDT,M3.2.0,M11.1.0", "0044-01-14 19:00:00 BC", "0044-01-14 19:00:00-05 BC"},
        // psqlODBC's text of -infinity, no date of the server's: a value the driver cannot give.
        {"Asia/Kolkata", "9999-01-01 00:00:00 BC", ""},
    };
    TAdoRowStore store(1);
    for (const Case& c : cases) {
        TAdoSessionZone zone(c.Zone);
        store.BeginRow();
        AdoDateTimeText::Store(store, 0, TAdoCellKind::DateTime, c.Text.data(), c.Text.size(), &zone);
        store.EndRow();
    }
    store.Publish();
    for (size_t row = 0; row < std::size(cases); ++row) {
        const TExactValue exact = AdoCellValue::Exact(store, int64_t(row), 0, TAdoFieldType::DateTime);
        EXPECT_EQ(ExactText(exact).toStdString(), cases[row].Exact) << cases[row].Zone << " " << cases[row].Text;
        if (exact.IsNull()) {
            EXPECT_TRUE(store.IsUnreadable(int64_t(row), 0)) << cases[row].Text;
            continue;
        }
        // Shown as the wall clock, as any date-time (Qt counts 1 BC as the year -1).
        const bool beforeCommonEra = cases[row].Text.ends_with(" BC");
        EXPECT_EQ(AdoCellValue::Value(store, int64_t(row), 0, TAdoFieldType::DateTime).toDateTime().date().year(),
                  std::stoi(cases[row].Text.substr(0, 4)) * (beforeCommonEra ? -1 : 1))
            << cases[row].Text;
    }
    EXPECT_EQ(AdoCellValue::Text(store, 0, 0, TAdoFieldType::DateTime), "2024/11/03 00:30:00");
    EXPECT_EQ(AdoCellValue::Text(store, 12, 0, TAdoFieldType::DateTime), "0044/03/15 17:53:28 BC");
}

// PostgreSQL gives an instant before a zone's first recorded change the zone's earliest offset,
// and past its last one the zone's closing rule, which repeats every year; a zone given as a
// rule applies it in every year. Each wall clock here is the server's own for the instant, from
// 4713 BC (the year -4712) to 294276, the first and last years it keeps; Qt's zone is asked only
// about years where it answers (about year 1 under a rule it never does).
TEST(AdoSessionZone, EveryYearTheServerKeepsHasTheOffsetTheServerShows)
{
    const struct {
        const char* Zone;
        int Year, Month, Day, Hour, Minute, Second;
        int Offset;
    } cases[] = {
        {"EST5EDT,M3.2.0,M11.1.0", 1, 5, 31, 20, 0, 0, -4 * 3600},
        {"EST5EDT,M3.2.0,M11.1.0", 1, 1, 14, 19, 0, 0, -5 * 3600},
        {"EST5EDT,M3.2.0,M11.1.0", -4712, 7, 14, 20, 0, 0, -4 * 3600},
        {"EST5EDT,M3.2.0,M11.1.0", 9999, 12, 31, 7, 0, 0, -5 * 3600},
        {"EST5EDT,M3.2.0,M11.1.0", 294276, 11, 30, 19, 0, 0, -5 * 3600},
        {"America/New_York", -43, 3, 15, 7, 3, 58, -(4 * 3600 + 56 * 60 + 2)},
        {"America/New_York", 2500, 5, 31, 20, 0, 0, -4 * 3600},
        {"America/New_York", 20000, 5, 31, 20, 0, 0, -4 * 3600},
        {"America/New_York", 294276, 11, 30, 19, 0, 0, -5 * 3600},
        {"Africa/Casablanca", 2500, 5, 1, 1, 0, 0, 3600},
        {"Asia/Kolkata", -4712, 1, 1, 5, 53, 28, 5 * 3600 + 53 * 60 + 28},
        {"<+09>-09", -4712, 1, 1, 9, 0, 0, 9 * 3600},
        {"UTC+3", 1, 1, 1, 9, 0, 0, -3 * 3600},
    };
    for (const auto& c : cases) {
        TAdoSessionZone zone(c.Zone);
        EXPECT_EQ(zone.OffsetOf(c.Year, c.Month, c.Day, c.Hour, c.Minute, c.Second), c.Offset)
            << c.Zone << " " << c.Year << "-" << c.Month << "-" << c.Day;
    }
}

// PostgreSQL writes money in the session's lc_monetary: these are its texts of 0, 12.34, -1.5,
// 1000000 and the type's limits (and of -0.05, the cents alone) in the C, de_DE, fr_FR, de_CH and
// ja_JP locales, and a negative amount in parentheses. Each is stored as a plain decimal with
// the session's fraction digits, in UTF-16 and UTF-8 alike.
TEST(AdoMoneyText, TheServersTextInAnyLocaleIsStoredAsAPlainDecimal)
{
    const struct {
        const char16_t* Text;
        int FractionDigits;
        const char* Stored; // or "unreadable"
    } cases[] = {
        {u"$0.00", 2, "0.00"},
        {u"$12.34", 2, "12.34"},
        {u"-$1.50", 2, "-1.50"},
        {u"$1,000,000.00", 2, "1000000.00"},
        {u"$92,233,720,368,547,758.07", 2, "92233720368547758.07"},
        {u"-$92,233,720,368,547,758.08", 2, "-92233720368547758.08"},
        {u"-$0.05", 2, "-0.05"},
        {u"($1.50)", 2, "-1.50"},
        {u"1.000.000,00 \u20AC", 2, "1000000.00"},
        {u"-92.233.720.368.547.758,08 \u20AC", 2, "-92233720368547758.08"},
        {u"-1\u202F234,56 \u20AC", 2, "-1234.56"},
        {u"CHF- 1\u2019000.50", 2, "-1000.50"},
        {u"\uFFE5-150", 0, "-150"},
        {u"\uFFE59,223,372,036,854,775,807", 0, "9223372036854775807"},
        {u"\uFFE50", 0, "0"},
        {u"\u22121.50", 2, "-1.50"},
        {u"$0.05", 3, "0.005"},
        {u"", 2, "unreadable"},
        {u"$", 2, "unreadable"},
        {u"$92,233,720,368,547,758,070.00", 2, "unreadable"}, // more digits than 64 bits hold
    };
    TAdoRowStore store(2);
    for (const auto& c : cases) {
        const std::u16string text(c.Text);
        const QByteArray utf8 = QString::fromStdU16String(text).toUtf8();
        store.BeginRow();
        AdoMoneyText::Store(store, 0, text.data(), text.size(), c.FractionDigits);
        AdoMoneyText::Store(store, 1, utf8.constData(), size_t(utf8.size()), c.FractionDigits);
        store.EndRow();
    }
    store.Publish();
    for (size_t row = 0; row < std::size(cases); ++row) {
        for (int column = 0; column < 2; ++column) {
            std::string stored = "unreadable";
            if (!store.IsUnreadable(int64_t(row), column)) {
                EXPECT_EQ(store.Kind(int64_t(row), column), TAdoCellKind::Text);
                const auto [bytes, size] = store.Bytes(int64_t(row), column);
                stored = std::string(bytes, size);
            }
            EXPECT_EQ(stored, cases[row].Stored) << QString::fromStdU16String(cases[row].Text).toStdString()
                                                 << (column == 0 ? " (UTF-16)" : " (UTF-8)");
        }
    }
}
