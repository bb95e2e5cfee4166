#include "core/AppOption.h"

#include "core/AppUtils.h"
#include "platform/storage/AppStorage.h"

#include <algorithm>
#include <array>
#include <limits>
#include <variant>

TApplicationOption ApplicationOption;

namespace {

using TOption = TApplicationOption;
using TMember = std::variant<bool TOption::*, int TOption::*, QString TOption::*, TColor TOption::*>;

// Where a default lies: as written, or in the user's documents folder (the folder itself for an
// empty text, else the folder, a separator and the text).
enum class TDefaultBase { Literal, Documents };

struct TOptionField {
    const char* name;
    TMember member;
    const char* defaultText;   // in the stored text form of the field's type
    TDefaultBase base = TDefaultBase::Literal;
    // The range an integer is held to when read: a hand-edited 2147483647 tab width would build
    // a string of that many blanks per painted tab.
    int minimum = std::numeric_limits<int>::min();
    int maximum = std::numeric_limits<int>::max();
};

#define QUILLET_OPTION(name, ...) TOptionField{#name, &TOption::name, __VA_ARGS__}
#define QUILLET_NUMBER(name, defaultText, minimum, maximum)                                        \
    TOptionField{#name, &TOption::name, defaultText, TDefaultBase::Literal, minimum, maximum}

// Every setting in field order: name, member, default. Loading and saving walk this table only.
const std::array<TOptionField, 83> kOptionFields{{
    QUILLET_OPTION(StartAutoOpenProject, "0"),
    QUILLET_OPTION(StartAutoOpenDatabase, "1"),
    QUILLET_OPTION(StartShowSplash, "1"),
    QUILLET_OPTION(StartKeepOpenFiles, "1"),
    QUILLET_OPTION(StartLastProjectName, ""),
    QUILLET_OPTION(DefaultProjectPath, "", TDefaultBase::Documents),
    QUILLET_OPTION(DefaultEncoding, "日本語 Shift-JIS"),
    QUILLET_OPTION(GeneralShowCloseBox, "1"),
    QUILLET_OPTION(ViewGeneralFont, "MS UI Gothic"),
    QUILLET_NUMBER(ViewGeneralFontSize, "10", 4, 96),
    QUILLET_OPTION(ViewEditorFont, "FixedSys"),
    QUILLET_NUMBER(ViewEditorFontSize, "10", 4, 96),
    QUILLET_OPTION(ViewResultFont, "MS UI Gothic"),
    QUILLET_NUMBER(ViewResultFontSize, "10", 4, 96),
    QUILLET_OPTION(ViewParamPanelVisible, "0"),
    QUILLET_OPTION(ViewQueryExplorerVisible, "1"),
    QUILLET_OPTION(ViewDatabaseExplorerVisible, "1"),
    QUILLET_OPTION(ViewHistoryExplorerVisible, "1"),
    QUILLET_OPTION(ViewToolBarLayout, ""),
    QUILLET_NUMBER(QueryTimeout, "180", 0, 604800),
    QUILLET_OPTION(QueryStorePamamValues, "1"),
    QUILLET_OPTION(QueryConfirmExecute, "0"),
    QUILLET_OPTION(QueryParamStartChar, "{"),
    QUILLET_OPTION(QueryParamEndChar, "}"),
    QUILLET_OPTION(QueryQuoteStartChar, "["),
    QUILLET_OPTION(QueryQuoteEndChar, "]"),
    QUILLET_OPTION(QueryDateTimeQuoteChar, "'"),
    QUILLET_NUMBER(QueryConnTimeout, "10", 0, 3600),
    QUILLET_OPTION(QueryCanEditData, "1"),
    QUILLET_OPTION(QueryAsyncExecute, "1"),
    QUILLET_OPTION(QueryCursorType, "qcClient"),
    QUILLET_OPTION(QueryTransAutoStart, "0"),
    QUILLET_OPTION(QueryTransAutoCommit, "0"),
    QUILLET_NUMBER(QueryMaxRecords, "0", 0, std::numeric_limits<int>::max()),
    QUILLET_OPTION(QueryCloseResultBoforeEdit, "0"),
    QUILLET_OPTION(EditDisableInputSupport, "0"),
    QUILLET_NUMBER(EditShowProposalInterval, "300", 0, 60000),
    QUILLET_OPTION(EditShowRowNo, "0"),
    QUILLET_OPTION(EditShowRuler, "0"),
    QUILLET_OPTION(EditAutoIndent, "1"),
    QUILLET_OPTION(EditShowUnderLine, "0"),
    QUILLET_OPTION(EditShowEditMark, "0"),
    QUILLET_NUMBER(EditTabCharCount, "4", 0, 64),
    QUILLET_OPTION(EditSoftTab, "0"),
    QUILLET_OPTION(EditFreeCaret, "0"),
    QUILLET_NUMBER(EditLineSpace, "0", 0, 50),
    QUILLET_NUMBER(EditCharSpace, "0", 0, 50),
    QUILLET_OPTION(EditCreateBackup, "1"),
    QUILLET_OPTION(EditDefaultFGColor, "clWindowText"),
    QUILLET_OPTION(EditDefaultBGColor, "clWindow"),
    QUILLET_OPTION(EditReserveFGColor, "$00FF6633"),
    QUILLET_OPTION(EditReserveBGColor, "clNone"),
    QUILLET_OPTION(EditCommentFGColor, "$00669933"),
    QUILLET_OPTION(EditCommentBGColor, "clNone"),
    QUILLET_OPTION(EditStrFGColor, "$005353FF"),
    QUILLET_OPTION(EditStrBGColor, "clNone"),
    QUILLET_OPTION(EditParamFGColor, "$00663399"),
    QUILLET_OPTION(EditParamBGColor, "clNone"),
    QUILLET_OPTION(EditSelectFGColor, "clNavy"),
    QUILLET_OPTION(EditSelectBGColor, "$00FFE1C4"),
    QUILLET_OPTION(EditFindFGColor, "$000066FF"),
    QUILLET_OPTION(EditFindBGColor, "$0099FFFF"),
    QUILLET_OPTION(EditWordWrap, "0"),
    QUILLET_NUMBER(EditWrapCharCount, "80", 1, 9999),
    QUILLET_OPTION(ToolDiffCommandStr, ""),
    QUILLET_OPTION(ToolDiffParamStr, " %1 %2"),
    QUILLET_OPTION(LogRecord, "0"),
    QUILLET_OPTION(LogFileName, "trace.log", TDefaultBase::Documents),
    QUILLET_NUMBER(LogFileSize, "2048", 0, 1048576),
    QUILLET_OPTION(QueryExpFileExt, "*.sql;*.txt"),
    QUILLET_OPTION(QueryExpAutoExpandTree, "1"),
    QUILLET_OPTION(QueryExpShowSQLHint, "1"),
    QUILLET_OPTION(DBExpAutoExpandTree, "1"),
    QUILLET_OPTION(DBExpIncSchemaName, "0"),
    QUILLET_OPTION(DBExpIncTableName, "0"),
    QUILLET_OPTION(DBExpIncQuote, "0"),
    QUILLET_OPTION(DBExpIncComma, "0"),
    QUILLET_OPTION(DBExpIncReturn, "0"),
    QUILLET_NUMBER(HstryExpMaxRecord, "100", 0, 10000000),
    QUILLET_OPTION(HstryExpShowSQLHint, "1"),
    QUILLET_OPTION(SearchHighlight, "0"),
    QUILLET_OPTION(QueryDesignerFilterSchema, "0"),
    QUILLET_OPTION(QueryDesignerAddRelations, "0"),
}};

#undef QUILLET_OPTION
#undef QUILLET_NUMBER

QString DefaultTextOf(const TOptionField& field)
{
    const QString text = QString::fromUtf8(field.defaultText);
    if (field.base == TDefaultBase::Literal)
        return text;
    const QString documents = GetMyDocumentsDirectory();
    return text.isEmpty() ? documents : documents + '/' + text;
}

// Text to value for one type; false when the text does not convert.
bool TryParse(const QString& text, bool& value)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    value = number != 0;
    return ok;
}

bool TryParse(const QString& text, int& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

bool TryParse(const QString& text, QString& value)
{
    value = text;
    return true;
}

bool TryParse(const QString& text, TColor& value) { return TryStringToColor(text, value); }

// Only integers have a range; the other types are taken as they read.
bool Clamp(const TOptionField& field, int& value)
{
    const int clamped = std::clamp(value, field.minimum, field.maximum);
    const bool changed = clamped != value;
    value = clamped;
    return changed;
}
template <class T>
bool Clamp(const TOptionField&, T&)
{
    return false;
}

QString TextOf(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }
QString TextOf(int value) { return QString::number(value); }
QString TextOf(const QString& value) { return value; }
QString TextOf(TColor value) { return ColorToString(value); }

// The settings storage is rooted at the product key, so that key itself is the storage's root
// and keys below it are paths inside the storage.
QString OptionsKeyOf(const QString& keyPath)
{
    QString key = TAppStorage::KeyOf(keyPath);
    const QString product = TAppStorage::KeyOf(TApplicationOption::ProductKey);
    if (key.compare(product, Qt::CaseInsensitive) == 0)
        key.clear();
    else if (key.startsWith(product + '/', Qt::CaseInsensitive))
        key = key.mid(product.size() + 1);
    return key.isEmpty() ? QStringLiteral("Options") : key + QStringLiteral("/Options");
}

} // namespace

void TApplicationOption::LoadFromRegistry(const QString& keyPath)
{
    const TAppStorage storage;
    const QString key = OptionsKeyOf(keyPath);
    m_outOfRangeTexts.clear();
    for (const TOptionField& field : kOptionFields) {
        const QString path = key + '/' + QLatin1String(field.name);
        // Presence, not emptiness, decides: a stored empty string stays empty.
        const bool stored = storage.ValueStored(path);
        std::visit(
            [&](auto member) {
                auto& target = this->*member;
                if (stored) {
                    const QString text = storage.ReadString(path);
                    if (TryParse(text, target)) {
                        if (Clamp(field, target))
                            m_outOfRangeTexts.insert(QLatin1String(field.name), {TextOf(target), text});
                        return;
                    }
                }
                // A stored text that does not convert falls back to the default as well; for
                // colours this keeps a hand-edited value from stopping the program.
                TryParse(DefaultTextOf(field), target);
            },
            field.member);
    }
}

void TApplicationOption::SaveToRegistry(const QString& keyPath) const
{
    TAppStorage storage;
    const QString key = OptionsKeyOf(keyPath);
    for (const TOptionField& field : kOptionFields) {
        const QString path = key + '/' + QLatin1String(field.name);
        QString text = std::visit([&](auto member) { return TextOf(this->*member); }, field.member);
        // A value held to its range is stored as the user wrote it until it is changed.
        const auto outOfRange = m_outOfRangeTexts.constFind(QLatin1String(field.name));
        if (outOfRange != m_outOfRangeTexts.cend() && outOfRange->first == text)
            text = outOfRange->second;
        storage.WriteString(path, text);
    }
    storage.Flush();
}
