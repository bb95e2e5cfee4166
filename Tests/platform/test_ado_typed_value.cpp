// Text typed by field: numbers read by the quick path and by Qt's parser must agree, and the
// forms only Qt's parser reads must still be read (or refused) as before.
#include "Common/VgError.h"
#include "platform/ado/AdoDriver.h"
#include "platform/ado/AdoRowWriter.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

// Only the name and type are set, and every other member keeps its default. As a result
// `Precision` is unset, which decides the Currency path below.
TAdoFieldDef FieldOf(TAdoFieldType type)
{
    TAdoFieldDef def;
    def.Name = QStringLiteral("f");
    def.DataType = type;
    return def;
}

} // namespace

TEST(AdoTypedFieldValue, IntegersReadExactlyWhateverTheirForm)
{
    const TAdoFieldDef field = FieldOf(TAdoFieldType::Largeint);
    const struct {
        const char* text;
        qint64 value;
    } cases[] = {{"0", 0},   {"-0", 0},   {"42", 42},         {" 42 ", 42},
                 {"+42", 42}, {"-17", -17}, {"999999999999999999", 999999999999999999LL},
                 {"9223372036854775807", 9223372036854775807LL}, {"-9223372036854775808", qint64(-9223372036854775807LL - 1)},
                 {"007", 7}};
    // Blanks around the number, a plus sign, "-0" and leading zeros are all accepted. Both 64-bit
    // limits come back exact, and the result is always a LongLong.
    for (const auto& c : cases) {
        const QVariant value = TAdoRowWriter::TypedFieldValue(field, QString::fromLatin1(c.text));
        EXPECT_EQ(value.typeId(), QMetaType::LongLong) << c.text;
        EXPECT_EQ(value.toLongLong(), c.value) << c.text;
    }
    // Refused with `EVgError`: empty text, a lone sign, a fraction, trailing letters, one past the
    // 64-bit maximum (refused, not wrapped), an inner space, and a full-width zero.
    for (const char* bad : {"", "-", "1.5", "12a", "9223372036854775808", "1 2", "０"})
        EXPECT_THROW(TAdoRowWriter::TypedFieldValue(field, QString::fromUtf8(bad)), EVgError) << bad;
}

TEST(AdoTypedFieldValue, DecimalsMatchQtsParserToTheLastBit)
{
    const TAdoFieldDef field = FieldOf(TAdoFieldType::Float);
    for (const char* text : {"0", "-0", "1.25", "-3.5", "0.1", "123456789.123456789", "1e5", "+2.5", "-1.5E-3", ".5",
                             "5.", "9007199254740993", "0.30000000000000004", "00012.50", "12345678901234567890123456789012",
                             "123456789012345678901234567890123.5", "inf", "nan"}) {
        bool ok = false;
        const double expected = QString::fromLatin1(text).toDouble(&ok);
        if (!ok) {
            EXPECT_THROW(TAdoRowWriter::TypedFieldValue(field, QString::fromLatin1(text)), EVgError) << text;
            continue;
        }
        const QVariant value = TAdoRowWriter::TypedFieldValue(field, QString::fromLatin1(text));
        ASSERT_EQ(value.typeId(), QMetaType::Double) << text;
        const double read = value.toDouble();
        // The sign bit is compared because "-0" == "0" holds for doubles. NaN never equals itself,
        // so two NaNs are accepted through `isnan`.
        EXPECT_EQ(std::signbit(read), std::signbit(expected)) << text;
        EXPECT_TRUE(read == expected || (std::isnan(read) && std::isnan(expected))) << text;
    }
    // "1,5" is refused, so a comma is never read as a decimal separator.
    for (const char* bad : {"", "-", "1.2.3", "1,5", "abc", "1-2"})
        EXPECT_THROW(TAdoRowWriter::TypedFieldValue(field, QString::fromLatin1(bad)), EVgError) << bad;
}

// PostgreSQL's money (a currency of 19 digits) takes a plain decimal, every digit of it, and
// refuses an exponent: any other form of a number is written plainly. SQLite's MONEY, a currency
// of no known digits, stays a double.
TEST(AdoTypedFieldValue, AFixedPointCurrencyTravelsAsAPlainDecimal)
{
    TAdoFieldDef money = FieldOf(TAdoFieldType::Currency);
    // A precision of 19 selects the plain-decimal text path. The same field without it, further
    // down, stays a double.
    money.Precision = 19;
    const struct {
        const char* text;
        const char* sent;
    } cases[] = {{"92233720368547758.07", "92233720368547758.07"}, {"-92233720368547758.08", "-92233720368547758.08"},
                 {"12.340", "12.340"}, {" -1.5 ", "-1.5"}, {"0", "0"}, {"1e+06", "1000000"}, {"+7", "7"},
                 {"1.5E-3", "0.0015"}};
    // The result is a QString, so no digit passes through a double and all 19 digits of the limits
    // survive. Blanks and a plus sign are dropped, trailing zeros are kept, and exponents are
    // expanded: "1e+06" becomes "1000000" and "1.5E-3" becomes "0.0015".
    for (const auto& c : cases) {
        const QVariant value = TAdoRowWriter::TypedFieldValue(money, QString::fromLatin1(c.text));
        EXPECT_EQ(value.typeId(), QMetaType::QString) << c.text;
        EXPECT_EQ(value.toString(), QString::fromLatin1(c.sent)) << c.text;
    }
    // Currency signs, grouping commas, units, Infinity and NaN are all refused.
    for (const char* bad : {"", "-", "$12.34", "1,000", "12 yen", "Infinity", "NaN"})
        EXPECT_THROW(TAdoRowWriter::TypedFieldValue(money, QString::fromLatin1(bad)), EVgError) << bad;
    const QVariant sqliteMoney =
        TAdoRowWriter::TypedFieldValue(FieldOf(TAdoFieldType::Currency), QStringLiteral("0.30000000000000004"));
    // Without a precision the text is parsed to the nearest double, so 0.30000000000000004 keeps
    // its exact double value.
    EXPECT_EQ(sqliteMoney.typeId(), QMetaType::Double);
    EXPECT_EQ(sqliteMoney.toDouble(), 0.30000000000000004);
}

TEST(AdoTypedFieldValue, DateTimeParametersAreIsoTextWithMillisecondsOnlyWhenThereAreAny)
{
    const struct {
        QDateTime value;
        const char* text;
    } cases[] = {
        {QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), "2024-01-02 03:04:05"},
        {QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 7)), "2024-12-31 23:59:59.007"},
        {QDateTime(QDate(1, 1, 1), QTime(0, 0)), "0001-01-01 00:00:00"},
        {QDateTime(QDate(9999, 12, 31), QTime(12, 0, 0, 999)), "9999-12-31 12:00:00.999"},
        {QDateTime(QDate(10000, 1, 1), QTime(0, 0)), "10000-01-01 00:00:00"},
        {QDateTime(), ""},
    };
    // Milliseconds are written as three padded digits only when non-zero, so 7 becomes ".007".
    // Years are padded to four digits, a five-digit year is written as is, and an invalid
    // QDateTime gives empty text.
    for (const auto& c : cases)
        EXPECT_EQ(AdoDateTimeParameterText(c.value), QString::fromLatin1(c.text)) << c.text;
}
