// The layer's type table: declared type names to field types; dates stored as text; stored values
// written out.
#include "Common/SteppedWrite.h"
#include "platform/ado/AdoCellValue.h"
#include "platform/ado/AdoTypeTable.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <random>

TEST(AdoTypeTable, DeclaredTypesGiveTheirFieldTypesAndOrdinaryStringsAreNotMemos)
{
    struct Case {
        const char* declared;
        TAdoFieldType type;
        int size;
    };
    // The size comes only from a parenthesised length. `CHAR(3)` is a fixed-length field, while a
    // bare `CHAR` is a wide string of size 0. CLOB, LONGTEXT and MEMO map to wide memos, and an
    // empty declaration maps to Unknown.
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
    // Scale is checked on its own because the table has no column for it. The NUMERIC case above
    // also expects `Size` 0, so neither the precision nor the scale lands in `Size`.
    EXPECT_EQ(AdoFieldDefFromDeclaredType("f", "NUMERIC(10,2)").Scale, 2);
    // Ordinary string names are matched in either case, and `bpchar` counts as one. CLOB and
    // LONGTEXT are refused here even though they are text types, which agrees with their mapping
    // to memos above.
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
        // The reference trims first, so `ParseStoredDateTime` must also accept blanks around the
        // text, as in " 2024-01-05 10:20:30 ".
        const QString text = stored.trimmed();
        // The first format that yields a valid date-time wins. A text that fits none gives an
        // invalid QDateTime, and `ParseStoredDateTime` must give that too.
        for (const char* format : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss",
                                   "yyyy-MM-dd", "yyyy/MM/dd HH:mm:ss", "yyyy/MM/dd"}) {
            const QDateTime parsed = AdoCellValue::ParseWallClock(text, QLatin1String(format));
            if (parsed.isValid())
                return parsed;
        }
        return QDateTime();
    };
    // Valid layouts sit next to near misses: one-digit month, day or hour; one- and four-digit
    // fractions; mixed separators and 'T'; impossible fields (Feb 30, hour 24, minute 60, month
    // 13); year 0; missing seconds; letters; and empty text. Only agreement with the format list
    // is required.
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
    // Fixes one value outright: a fraction of ".250" is read as 250 milliseconds.
    EXPECT_EQ(AdoCellValue::ParseStoredDateTime(QStringLiteral("2024-01-05 10:20:30.250")),
              AdoCellValue::WallClock(QDate(2024, 1, 5), QTime(10, 20, 30, 250)));
    // February 30 is refused, not rolled over into March.
    EXPECT_FALSE(AdoCellValue::ParseStoredDateTime(QStringLiteral("2024-02-30")).isValid());
}

TEST(AdoCellValue, FloatTextIsTheValueRoundedTo15DigitsForEveryKindOfDouble)
{
    // Fifteen significant digits with trailing zeros dropped. The exponent uses a capital E with
    // no plus sign or padding. For example, 0.1 + 0.2 (0.30000000000000004) gives "0.3", and
    // 123456789012345 stays plain while 1e15 switches to exponent form. Likewise 0.0001 stays
    // plain but 1e-5 does not. Subnormal values such as 5e-324 keep 15 digits.
    const std::pair<double, const char*> cases[] = {
        {0.0, "0"},           {1.25, "1.25"},        {-2.5, "-2.5"},          {100.0, "100"},
        {0.1, "0.1"},         {0.1 + 0.2, "0.3"},    {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},              {1234567.5, "1234567.5"},
        {123456789012345.0, "123456789012345"},      {1e15, "1E15"},           {1e20, "1E20"},
        {1.5e-7, "1.5E-7"},   {0.0001, "0.0001"},    {1e-5, "1E-5"},          {-1.5e300, "-1.5E300"},
        {1.7976931348623157e308, "1.79769313486232E308"}, {5e-324, "4.94065645841247E-324"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(AdoCellValue::FloatText(value), QLatin1String(text)) << value;

    // Against rounding by exact arithmetic, on values of every magnitude and bit pattern.
    const auto rounded = [](double value) {
        QString text = QString::number(value, 'g', 15);
        const qsizetype e = text.indexOf(u'e');
        if (e < 0)
            return text;
        const int exponent = text.mid(e + 1).toInt();
        return text.left(e) + u'E' + QString::number(exponent);
    };
    // A fixed seed, so a failing value recurs on every run.
    std::mt19937_64 random(7);
    std::uniform_int_distribution<uint64_t> bits;
    for (int i = 1; i <= 100000; ++i) {
        uint64_t pattern = bits(random);
        double any;
        std::memcpy(&any, &pattern, sizeof any);
        // Scaled values cover many magnitudes. `any` reinterprets random 64 bits as a double
        // through `memcpy`. Infinities and NaNs from those bits are skipped because only finite
        // values are compared.
        for (const double value : {i * 1.25, i * 0.01, i / 7.0, i * 1e-9, i * 1e17, any}) {
            if (!std::isfinite(value))
                continue;
            // `ASSERT` stops at the first mismatch instead of reporting up to 600,000 of them.
            ASSERT_EQ(AdoCellValue::FloatText(value), rounded(value)) << value;
        }
    }
}

TEST(AdoCellValue, StoredDatesAndTimesReadAsTheRegionalText)
{
    struct Case {
        int year, month, day, hour, minute, second, micro;
        TAdoCellKind kind;
        const char* text;
    };
    // Dates use slashes with the year padded to four digits, and a five-digit year is printed as
    // is. A DateTime at exact midnight shows the date alone, but 250000 microseconds past midnight
    // shows the time without the fraction. The Time kind shows only the time, dropping its
    // 1899-12-30 date.
    const Case cases[] = {
        {2024, 1, 5, 0, 0, 0, 0, TAdoCellKind::Date, "2024/01/05"},
        {2024, 12, 31, 10, 20, 30, 0, TAdoCellKind::Date, "2024/12/31"},
        {2024, 1, 5, 0, 0, 0, 0, TAdoCellKind::DateTime, "2024/01/05"}, // midnight: the date alone
        {2024, 1, 5, 0, 0, 0, 250000, TAdoCellKind::DateTime, "2024/01/05 00:00:00"},
        {2024, 1, 5, 10, 2, 3, 0, TAdoCellKind::DateTime, "2024/01/05 10:02:03"},
        {1899, 12, 30, 3, 4, 5, 0, TAdoCellKind::Time, "03:04:05"},
        {5, 2, 3, 0, 0, 0, 0, TAdoCellKind::Date, "0005/02/03"},
        {12000, 2, 3, 23, 59, 59, 0, TAdoCellKind::DateTime, "12000/02/03 23:59:59"},
    };
    // A one-column store fills each row between `BeginRow` and `EndRow`. `Publish` comes before
    // any read.
    TAdoRowStore store(1);
    for (const Case& c : cases) {
        store.BeginRow();
        store.SetDateTime(0, TAdoPackedDateTime::Pack(c.year, c.month, c.day, c.hour, c.minute, c.second, c.micro),
                          c.kind);
        store.EndRow();
    }
    store.Publish();
    // Every row is read with field type DateTime, so the shape of the text comes from the cell
    // kind each row was stored with.
    for (size_t row = 0; row < std::size(cases); ++row)
        EXPECT_EQ(AdoCellValue::Text(store, int64_t(row), 0, TAdoFieldType::DateTime), QLatin1String(cases[row].text))
            << cases[row].text;
}

TEST(AdoCellValue, StoredBytesAreHandedOutUncopiedOutliveTheStoreAndAreWrittenWholeAtEverySize)
{
    // Sizes about the steps the value is written in, so a lost or repeated tail shows.
    const size_t sizes[] = {0, 1, size_t(256) << 10, (size_t(256) << 10) + 1, (size_t(600) << 10) + 3};
    // Held by a `shared_ptr` so the test can drop its own reference later while the handed-out
    // bytes are still in use.
    auto store = std::make_shared<TAdoRowStore>(1);
    std::vector<QByteArray> values;
    std::mt19937 random(7);
    for (size_t size : sizes) {
        // Random bytes, so a shifted or repeated chunk cannot match by chance.
        QByteArray value(qsizetype(size), Qt::Uninitialized);
        for (char& byte : value)
            byte = char(random());
        values.push_back(value);
        store->BeginRow();
        store->SetBytes(0, TAdoCellKind::Blob, value.constData(), size);
        store->EndRow();
    }
    store->Publish();
    std::vector<TSharedBytes> shared;
    for (size_t row = 0; row < values.size(); ++row)
        shared.push_back(AdoCellValue::SharedBytes(store, int64_t(row), 0, TAdoFieldType::Blob));
    // Pointer equality on the largest value shows that the bytes handed out are the store's own
    // bytes and not a copy.
    EXPECT_EQ(shared[4].Data(), store->Bytes(4, 0).first) << "no copy of a large value";
    // The rowset lets go of its rows (a new query): the bytes handed out stay valid.
    store.reset();
    for (size_t row = 0; row < values.size(); ++row) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // Each value is written after the store is gone and compared byte for byte with what went
        // in, including the empty value.
        EXPECT_TRUE(WriteInSteps(buffer, shared[row].Data(), shared[row].Size())) << sizes[row];
        EXPECT_EQ(buffer.data(), values[row]) << sizes[row];
    }
    // A buffer opened read-only refuses writes, so `WriteInSteps` must return false. The one-byte
    // value ensures at least one write is attempted.
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_FALSE(WriteInSteps(readOnly, shared[1].Data(), shared[1].Size()));
}
