/*
 * Builds text from a format string and a QVariantList, handling the %d, %u, %x, %f, %n and %s
 * types with letter case ignored, plus "%%". VgFormat walks the format once and parses each
 * specifier as [index:][-][width][.precision]type. It checks the argument's type with the Is…Arg
 * helpers and hands numbers to FormatInteger or GroupedNumber. A malformed specifier, a missing
 * argument or a type mismatch throws EVgError through FailFormat; arguments left unused are not
 * checked.
 */
#include "Common/VgFormat.h"

#include "Common/VgError.h"

#include <QLocale>

namespace {

[[noreturn]] void FailFormat(const QString& format)
{
    throw EVgError(QStringLiteral("書式 '%1' が無効か、引数と互換性がありません。").arg(format));
}

bool IsIntegerArg(const QVariant& arg)
{
    switch (arg.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool IsNumberArg(const QVariant& arg)
{
    return IsIntegerArg(arg) || arg.typeId() == QMetaType::Double
           || arg.typeId() == QMetaType::Float;
}

bool IsTextArg(const QVariant& arg)
{
    return arg.typeId() == QMetaType::QString || arg.typeId() == QMetaType::QByteArray
           || arg.typeId() == QMetaType::QChar;
}

QString GroupedNumber(double value, int decimals)
{
    QLocale locale;
    // Grouping is switched on even if the default locale omits it. A locale whose separator is
    // empty falls back to the C locale with grouping, so 1234.5 at 2 decimals gives "1,234.50".
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'f', decimals);
    if (locale.groupSeparator().isEmpty()) {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::DefaultNumberOptions);
        text = c.toString(value, 'f', decimals);
    }
    return text;
}

QString FormatInteger(const QVariant& arg, QChar type, int precision)
{
    QString digits;
    bool negative = false;
    // For Int and Short the hex digits come from the 32-bit pattern, and for other types from 64
    // bits, so -1 gives "FFFFFFFF" or "FFFFFFFFFFFFFFFF".
    if (type == 'x') {
        const qlonglong value = arg.toLongLong();
        const bool fitsInt = arg.typeId() == QMetaType::Int || arg.typeId() == QMetaType::Short;
        digits = fitsInt ? QString::number(static_cast<quint32>(value), 16)
                         : QString::number(static_cast<qulonglong>(value), 16);
        digits = digits.toUpper();
    } else if (type == 'u' || arg.typeId() == QMetaType::ULongLong) {
        digits = QString::number(arg.toULongLong());
    } else {
        const qlonglong value = arg.toLongLong();
        negative = value < 0;
        digits = QString::number(value);
        if (negative)
            digits.remove(0, 1);
    }
    // Precision is a minimum digit count, padded with zeros after the sign: -5 at precision 3
    // gives "-005".
    if (precision > digits.size())
        digits = QString(precision - digits.size(), '0') + digits;
    return negative ? '-' + digits : digits;
}

} // namespace

QString VgFormat(const QString& format, const QVariantList& args)
{
    QString result;
    int next = 0;
    const int length = format.size();
    for (int i = 0; i < length; ++i) {
        const QChar c = format[i];
        if (c != '%') {
            result += c;
            continue;
        }
        if (++i >= length)
            FailFormat(format);
        if (format[i] == '%') {
            result += '%';
            continue;
        }
        auto readNumber = [&](int& value) {
            const int start = i;
            while (i < length && format[i].isDigit())
                ++i;
            if (i == start)
                return false;
            value = format.mid(start, i - start).toInt();
            return true;
        };
        int number = 0;
        const int specStart = i;
        // An "index:" prefix sets the argument this specifier takes, and the ones after it go on
        // from there. Without the prefix, the digits are read again as the width.
        if (readNumber(number) && i < length && format[i] == ':') {
            next = number;
            ++i;
        } else {
            i = specStart;
        }
        bool leftJustify = false;
        if (i < length && format[i] == '-') {
            leftJustify = true;
            ++i;
        }
        int width = 0;
        readNumber(width);
        int precision = -1;
        if (i < length && format[i] == '.') {
            ++i;
            precision = 0;
            readNumber(precision);
        }
        // Fails when a specifier is cut off by the end of the format, or when the index is past
        // the last argument.
        if (i >= length || next >= args.size())
            FailFormat(format);
        const QChar type = format[i].toLower();
        const QVariant& arg = args[next++];
        QString piece;
        if (type == 'd' || type == 'u' || type == 'x') {
            if (!IsIntegerArg(arg))
                FailFormat(format);
            piece = FormatInteger(arg, type, precision);
        } else if (type == 'f' || type == 'n') {
            if (!IsNumberArg(arg))
                FailFormat(format);
            // Without a precision, %f and %n show two decimals.
            const int decimals = precision < 0 ? 2 : precision;
            piece = type == 'n' ? GroupedNumber(arg.toDouble(), decimals)
                                : QString::number(arg.toDouble(), 'f', decimals);
        } else if (type == 's') {
            if (!IsTextArg(arg))
                FailFormat(format);
            piece = arg.toString();
            // For %s the precision is a maximum length.
            if (precision >= 0)
                piece.truncate(precision);
        } else {
            FailFormat(format);
        }
        // Width only pads with spaces, right-aligned unless "-" was given; a longer piece is never
        // cut.
        if (piece.size() < width)
            piece = leftJustify ? piece.leftJustified(width) : piece.rightJustified(width);
        result += piece;
    }
    return result;
}
