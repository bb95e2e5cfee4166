// The dataset filter: any text either compiles or raises EVgError, and a compiled filter
// evaluates on every row. The result pane's filter texts: the condition built for a cell keeps
// that cell's row, and a condition appended to a filter narrows exactly that filter and is
// removed again as the last condition.
#include "FuzzSupport.h"

#include "Common/VgError.h"
#include "platform/ado/AdoFilter.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <optional>

namespace {

TAdoFieldDef Field(const QString& name, TAdoFieldType type)
{
    TAdoFieldDef def;
    def.Name = name;
    def.DataType = type;
    return def;
}

std::vector<TAdoFieldDef> Fields(const QString& fuzzedName, TAdoFieldType fuzzedType)
{
    return {Field(QStringLiteral("ID"), TAdoFieldType::Integer),
            Field(QStringLiteral("NAME"), TAdoFieldType::String),
            Field(QStringLiteral("PRICE"), TAdoFieldType::Float),
            Field(QStringLiteral("BORN"), TAdoFieldType::DateTime),
            Field(QStringLiteral("FLAG"), TAdoFieldType::Boolean),
            Field(QStringLiteral("my col"), TAdoFieldType::String),
            Field(fuzzedName, fuzzedType)};
}

using TRow = std::vector<QVariant>;

std::vector<TRow> Rows(const QVariant& fuzzedValue)
{
    const QVariant null;
    return {
        {qint64(7), QStringLiteral("O'Brien"), 12.5, QDateTime(QDate(2024, 1, 2), QTime(10, 0)), true,
         null, fuzzedValue},
        {null, null, null, null, null, null, null},
        {qint64(-1), QStringLiteral("x%y*"), -0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0)), false,
         QStringLiteral("]"), fuzzedValue},
    };
}

std::optional<TAdoFilter> TryCompile(const QString& text, const std::vector<TAdoFieldDef>& fields)
{
    try {
        return TAdoFilter::Compile(text, fields);
    } catch (const EVgError&) {
        return std::nullopt;
    }
}

bool Matches(const TAdoFilter& filter, const TRow& row)
{
    return filter.Matches([&row](int column) { return row.at(std::size_t(column)); });
}

// The fuzzer's value as the kind of the chosen field, and the text a grid would show for it.
struct TCell {
    TAdoFieldType type = TAdoFieldType::String;
    QVariant value;
    QString shown;
};

TCell MakeCell(std::uint8_t choice, QString text)
{
    // A grid never shows a NUL; Qt's number reading stops at one and would take "8\0x" for 8.
    text.remove(QChar(0));
    TCell cell;
    switch (choice % 4) {
    case 0:
        cell.value = text;
        cell.shown = text;
        break;
    case 1: {
        cell.type = TAdoFieldType::Float;
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (ok && std::isfinite(value))
            cell.value = value;
        cell.shown = text;
        break;
    }
    case 2: {
        cell.type = TAdoFieldType::Largeint;
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        if (ok)
            cell.value = value;
        cell.shown = text;
        break;
    }
    default: {
        cell.type = TAdoFieldType::DateTime;
        const QByteArray bytes = text.toUtf8();
        quint64 hash = 0;
        for (const char b : bytes)
            hash = hash * 31 + std::uint8_t(b);
        // Within years 1 to 9999, as the databases hold them.
        const qint64 msecs = qint64(hash % 315537897600000ULL) - 62135596800000LL;
        const QDateTime moment = QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc());
        cell.value = QDateTime(moment.date(), moment.time());
        cell.shown = moment.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        break;
    }
    }
    return cell;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const std::uint8_t choice = input.Byte();
    const QString fieldName = input.TextUntil('\x01');
    const TCell cell = MakeCell(choice, input.TextUntil('\x01'));
    const QString filterText = input.RestText();
    const auto fields = Fields(fieldName.isEmpty() ? QStringLiteral("V") : fieldName, cell.type);
    const std::vector<TRow> rows = Rows(cell.value);
    const QString where = FuzzShow(filterText) + QStringLiteral(" / ") + FuzzShow(fieldName) + QStringLiteral(" / ") + FuzzShow(cell.shown);

    const std::optional<TAdoFilter> filter = TryCompile(filterText, fields);
    if (filter) {
        for (const TRow& row : rows)
            Matches(*filter, row);
    }
    // Two fields of one name leave the condition's field ambiguous.
    for (std::size_t i = 0; i + 1 < fields.size(); ++i) {
        if (fields[i].Name.compare(fields.back().Name, Qt::CaseInsensitive) == 0)
            return 0;
    }

    const TAdoFieldClass fieldClass = AdoFieldClassOf(cell.type);
    const QString condition = AdoFilterText::Condition(
        fields.back().Name, fieldClass, cell.value.isNull(),
        AdoFilterText::ExactValueText(cell.value, cell.shown, fieldClass));
    const std::optional<TAdoFilter> cellFilter = TryCompile(condition, fields);
    FUZZ_CHECK(cellFilter, FuzzShow(condition) + QStringLiteral(" / ") + where);
    FUZZ_CHECK(Matches(*cellFilter, rows[0]), FuzzShow(condition) + QStringLiteral(" / ") + where);

    if (!filter || filterText.trimmed().isEmpty())
        return 0;
    const QString narrowed = AdoFilterText::AppendCondition(filterText, condition);
    const std::optional<TAdoFilter> both = TryCompile(narrowed, fields);
    FUZZ_CHECK(both, FuzzShow(narrowed) + QStringLiteral(" / ") + where);
    for (const TRow& row : rows)
        FUZZ_CHECK(Matches(*both, row) == (Matches(*filter, row) && Matches(*cellFilter, row)),
                   FuzzShow(narrowed) + QStringLiteral(" / ") + where);
    QString remaining;
    FUZZ_CHECK(AdoFilterText::RemoveLastCondition(narrowed, remaining), FuzzShow(narrowed));
    FUZZ_CHECK(remaining == filterText.trimmed() || remaining == u'(' + filterText.trimmed() + u')',
               FuzzShow(narrowed) + QStringLiteral(" -> ") + FuzzShow(remaining));
    return 0;
}
