/*
 * Turns numbers and date-times into display text following the grid's masks. FormatFloat picks the
 * positive, negative or zero section that FloatSections cuts out, ParseLayout reduces it to a
 * FloatLayout, and FormatMagnitude renders the absolute value from that layout before FormatFloat
 * adds the sign, prefix and suffix. FormatDateTime walks its mask once, expanding runs of one
 * letter and copying other characters. Both take separators and names from the default QLocale.
 */
#include "documents/VgDisplayMask.h"

#include <QLocale>
#include <QStringList>
#include <QRegularExpression>
#include <cmath>

namespace VgDisplayMask {

namespace {

// Splits at ";" outside quoted literals.
QStringList FloatSections(const QString& mask)
{
    // Quote characters stay in the section text so ParseLayout still sees the literals. An
    // unclosed quote hides every later ';'. The result always holds at least one section, even for
    // an empty mask.
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

struct FloatLayout {
    QString prefix;        // literals before the first digit place
    QString suffix;        // literals after the last digit place
    int integerZeros = 0;  // 0 places before the decimal point
    int minDecimals = 0;   // 0 places after it
    int maxDecimals = 0;   // 0 and # places after it
    bool thousands = false;
    bool scientific = false;
    bool exponentAlwaysSigned = false;
    int exponentDigits = 0;
};

FloatLayout ParseLayout(const QString& section)
{
    FloatLayout layout;
    bool seenDigit = false;
    bool afterPoint = false;
    bool inExponent = false;
    bool zeroSeen = false;
    QString pendingLiteral;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == u'\'' || c == u'"') {
            const qsizetype end = section.indexOf(c, i + 1);
            // The literal runs to the closing quote, or to the end when there is none; i lands on
            // the closing quote so the loop's ++i steps past it.
            const QString literal = section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1);
            (seenDigit ? pendingLiteral : layout.prefix) += literal;
            i = end < 0 ? section.size() : end;
            continue;
        }
        // Only an E or e directly followed by a sign starts the exponent, and only once; the sign
        // is consumed here. A bare E stays an ordinary literal.
        if (!inExponent && (c == u'E' || c == u'e') && i + 1 < section.size()
            && (section.at(i + 1) == u'+' || section.at(i + 1) == u'-')) {
            layout.scientific = true;
            layout.exponentAlwaysSigned = section.at(i + 1) == u'+';
            inExponent = true;
            ++i;
            continue;
        }
        if (c == u'0' || c == u'#') {
            seenDigit = true;
            pendingLiteral.clear(); // literals between digit places are not kept
            if (inExponent) {
                if (c == u'0')
                    ++layout.exponentDigits;
            } else if (afterPoint) {
                // minDecimals ends at the last 0 place: ".0#0#" gives maxDecimals 4 and
                // minDecimals 3.
                ++layout.maxDecimals;
                if (c == u'0')
                    layout.minDecimals = layout.maxDecimals;
            } else {
                // Integer places count from the first 0 onward, so "#,##0" gives integerZeros 1
                // and "#0#" gives 2.
                if (c == u'0')
                    zeroSeen = true;
                if (zeroSeen)
                    ++layout.integerZeros;
            }
            continue;
        }
        if (c == u'.' && !afterPoint && !inExponent) {
            afterPoint = true;
            // A point followed by more mask text ends the prefix, so later literals go to the
            // suffix side; any further point is a literal.
            seenDigit = seenDigit || i + 1 < section.size();
            continue;
        }
        if (c == u',' && !afterPoint && !inExponent) {
            layout.thousands = true;
            continue;
        }
        (seenDigit ? pendingLiteral : layout.prefix) += c;
    }
    layout.suffix = pendingLiteral;
    return layout;
}

// A separator goes before every digit that has a multiple of three digits after it: "1234567" gets
// one before indexes 1 and 4, giving "1,234,567".
QString GroupThousands(const QString& digits, const QString& separator)
{
    QString result;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            result += separator;
        result += digits.at(i);
    }
    return result;
}

QString FormatMagnitude(const FloatLayout& layout, double magnitude, const QLocale& locale)
{
    QString exponentText;
    if (layout.scientific) {
        int exponent = magnitude == 0.0 ? 0 : int(std::floor(std::log10(magnitude)));
        const int integerPlaces = std::max(layout.integerZeros, 1);
        // The exponent is lowered so the mantissa keeps integerPlaces integer digits: 1234.5 under
        // "00.0E+00" gives floor(log10) 3, exponent 2, mantissa 12.345. Zero starts from exponent
        // 0.
        exponent -= integerPlaces - 1;
        double mantissa = magnitude / std::pow(10.0, exponent);
        // Rounding to the mask's decimals can carry into a new digit (9.99 -> 10.0): the
        // exponent then moves up one so the mantissa keeps its places.
        if (QString::number(mantissa, 'f', layout.maxDecimals).toDouble() >= std::pow(10.0, integerPlaces)) {
            ++exponent;
            // Under "0.00E+00", 9.999 rounds to 10.00, so the exponent becomes 1 and the mantissa
            // 0.9999 prints as 1.00.
            mantissa = magnitude / std::pow(10.0, exponent);
        }
        magnitude = mantissa;
        // The exponent is padded to exponentDigits but never cut; the letter is always upper-case
        // E, and a plus appears only after E+.
        const QString digits = QString::number(std::abs(exponent)).rightJustified(layout.exponentDigits, u'0');
        exponentText = QStringLiteral("E") + (exponent < 0 ? QStringLiteral("-")
                                                           : (layout.exponentAlwaysSigned ? QStringLiteral("+") : QString()))
                       + digits;
    }
    QString fixed = QString::number(magnitude, 'f', layout.maxDecimals);
    QString integerPart = fixed;
    QString fraction;
    if (const qsizetype point = fixed.indexOf(u'.'); point >= 0) {
        integerPart = fixed.left(point);
        fraction = fixed.mid(point + 1);
    }
    while (fraction.size() > layout.minDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);
    // Leading zeros go and only the mask's integerZeros come back, so 0.5 under "#.##" has an
    // empty integer part and shows as the locale's point followed by 5.
    integerPart.remove(QRegularExpression(QStringLiteral("^0+")));
    if (integerPart.size() < layout.integerZeros)
        integerPart = integerPart.rightJustified(layout.integerZeros, u'0');
    if (layout.thousands)
        integerPart = GroupThousands(integerPart, locale.groupSeparator().isEmpty() ? QStringLiteral(",")
                                                                                     : locale.groupSeparator());
    QString text = integerPart;
    if (!fraction.isEmpty())
        text += locale.decimalPoint() + fraction;
    return text + exponentText;
}

} // namespace

QString FormatFloat(const QString& mask, double value)
{
    const QLocale locale;
    const QStringList sections = FloatSections(mask);
    QString section = sections.at(0);
    bool signInSection = false;
    // A present, non-empty negative section carries its own sign, so no minus is added. The zero
    // section applies only to a value exactly equal to zero, not to one that merely rounds to
    // zero.
    if (value < 0 && sections.size() >= 2 && !sections.at(1).isEmpty()) {
        section = sections.at(1);
        signInSection = true;
    } else if (value == 0 && sections.size() >= 3 && !sections.at(2).isEmpty()) {
        section = sections.at(2);
    }
    const FloatLayout layout = ParseLayout(section);
    QString number = FormatMagnitude(layout, std::abs(value), locale);
    // A value that rounds to zero shows no minus sign.
    const bool showsNonZero = number.contains(QRegularExpression(QStringLiteral("[1-9]")));
    // -0.004 under "0.00" prints 0.00 with no minus, while under "0.0E+00" it prints 4.0E-03 and
    // keeps it.
    const QString sign = (value < 0 && !signInSection && showsNonZero) ? QStringLiteral("-") : QString();
    // The sign goes after the prefix: -5 under "'$'0.00" gives $-5.00.
    return layout.prefix + sign + number + layout.suffix;
}

QString FormatDateTime(const QString& mask, const QDateTime& value)
{
    const QLocale locale;
    const QDate date = value.date();
    const QTime time = value.time();
    const auto startsAt = [&](qsizetype i, const QString& word) {
        return mask.mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0;
    };
    const auto padded = [](int number, int width) { return QString::number(number).rightJustified(width, u'0'); };
    // Any am/pm, a/p or ampm anywhere in the mask switches every h to the 12-hour clock.
    const bool twelveHour = mask.contains(QStringLiteral("am/pm"), Qt::CaseInsensitive)
                            || mask.contains(QStringLiteral("a/p"), Qt::CaseInsensitive)
                            || mask.contains(QStringLiteral("ampm"), Qt::CaseInsensitive);
    QString out;
    QChar lastLetter; // an m right after an hour (letters only count) means minutes
    for (qsizetype i = 0; i < mask.size();) {
        const QChar c = mask.at(i);
        if (c == u'\'' || c == u'"') {
            const qsizetype end = mask.indexOf(c, i + 1);
            out += mask.mid(i + 1, (end < 0 ? mask.size() : end) - i - 1);
            i = end < 0 ? mask.size() : end + 1;
            continue;
        }
        if (startsAt(i, QStringLiteral("am/pm")) || startsAt(i, QStringLiteral("a/p"))) {
            const bool full = startsAt(i, QStringLiteral("am/pm"));
            // am/pm and a/p always write lower-case letters whatever the mask's case; ampm takes
            // the locale's texts.
            const QString word = time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            out += full ? word : word.left(1);
            i += full ? 5 : 3;
            continue;
        }
        if (startsAt(i, QStringLiteral("ampm"))) {
            out += time.hour() < 12 ? locale.amText() : locale.pmText();
            i += 4;
            continue;
        }
        QChar token = c.toLower();
        if (!token.isLetter() || token.unicode() > 0x7F) {
            out += c; // "/" and ":" are the Japanese separators themselves
            ++i;
            continue;
        }
        if (token == u'm' && lastLetter == u'h')
            token = u'n';
        // Every ASCII letter, even one with no meaning, becomes lastLetter, so in "hxm" the m is a
        // month.
        lastLetter = token;
        // The run is counted before clamping and i advances only by the clamped count, so surplus
        // letters start a new token: "yyyyy" gives the four-digit year followed by a two-digit
        // one.
        qsizetype n = 0;
        while (i + n < mask.size() && mask.at(i + n).toLower() == c.toLower())
            ++n;
        switch (token.unicode()) {
        case u'y':
            n = std::min<qsizetype>(n, 4);
            out += n <= 2 ? padded(date.year() % 100, 2) : padded(date.year(), 4);
            break;
        case u'm':
            n = std::min<qsizetype>(n, 4);
            if (n == 1)
                out += QString::number(date.month());
            else if (n == 2)
                out += padded(date.month(), 2);
            else
                out += locale.monthName(date.month(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case u'd':
            // ddddd is a fixed year/month/day form and dddddd the locale's long date.
            n = std::min<qsizetype>(n, 6);
            if (n == 1)
                out += QString::number(date.day());
            else if (n == 2)
                out += padded(date.day(), 2);
            else if (n <= 4)
                out += locale.dayName(date.dayOfWeek(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            else if (n == 5)
                out += date.toString(QStringLiteral("yyyy/MM/dd"));
            else
                out += locale.toString(date, QLocale::LongFormat);
            break;
        case u'h': {
            n = std::min<qsizetype>(n, 2);
            int hour = time.hour();
            if (twelveHour) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += n == 1 ? QString::number(hour) : padded(hour, 2);
            break;
        }
        case u'n':
            n = std::min<qsizetype>(n, 2);
            out += n == 1 ? QString::number(time.minute()) : padded(time.minute(), 2);
            break;
        case u's':
            n = std::min<qsizetype>(n, 2);
            out += n == 1 ? QString::number(time.second()) : padded(time.second(), 2);
            break;
        case u'z':
            n = std::min<qsizetype>(n, 3);
            // z and zz both give unpadded milliseconds; zzz pads to three.
            out += n < 3 ? QString::number(time.msec()) : padded(time.msec(), 3);
            break;
        case u't':
            n = std::min<qsizetype>(n, 2);
            // t and tt always use the 24-hour clock, whatever twelveHour says.
            out += time.toString(n == 1 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
            break;
        case u'c':
            // Each c is its own token; the time follows only when it is not exactly midnight.
            n = 1;
            out += date.toString(QStringLiteral("yyyy/MM/dd"));
            if (time != QTime(0, 0))
                out += u' ' + time.toString(QStringLiteral("HH:mm:ss"));
            break;
        default:
            n = 1;
            out += c;
            break;
        }
        i += n;
    }
    return out;
}

} // namespace VgDisplayMask
