#include "platform/viewer/RtfText.h"

#include "Common/Cp1252Codec.h"
#include "Common/Cp932Codec.h"

#include <QList>
#include <QSet>

namespace {

struct TGroupState {
    bool Skip = false;  // inside a destination without text
    int UnicodeSkip = 1;  // \ucN: fallback bytes after a \uN
};

bool IsSkippedDestination(const QByteArray& word)
{
    static const QSet<QByteArray> skipped = {
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "header", "footer", "headerl",
        "headerr", "headerf", "footerl", "footerr", "footerf", "footnote", "field" /* result kept below */,
        "fldinst", "themedata", "colorschememapping", "datastore", "xmlnstbl", "listtable",
        "listoverridetable", "rsidtbl", "generator", "latentstyles", "pgdsctbl", "filetbl", "revtbl",
        "bkmkstart", "bkmkend", "nonshppict", "shppict", "blipuid", "mmathPr",
    };
    // field is in the set yet never skipped, so a field's visible result comes out while its
    // fldinst group stays out.
    return word != "field" && skipped.contains(word);
}

} // namespace

QString RtfToText(const QByteArray& rtf)
{
    QString text;
    QByteArray pendingBytes;  // \'hh bytes waiting to be decoded together (double-byte codes)
    // Set by \ansicpg; every other code page decodes as 1252.
    bool cp932 = false;
    // Starts with one root state that is never popped, so stack.last() is valid even after extra
    // closing braces.
    QList<TGroupState> stack{TGroupState{}};
    // Kept outside the group states: a brace neither resets nor restores it.
    int fallbackToSkip = 0;

    const auto flushBytes = [&] {
        if (pendingBytes.isEmpty())
            return;
        // Bytes of a skipped group are dropped here, so they never leak into the text of the next
        // group.
        if (!stack.last().Skip)
            text += cp932 ? DecodeCp932(pendingBytes) : DecodeCp1252(pendingBytes);
        pendingBytes.clear();
    };
    const auto put = [&](const QString& s) {
        flushBytes();
        if (!stack.last().Skip)
            text += s;
    };

    const qsizetype n = rtf.size();
    qsizetype i = 0;
    while (i < n) {
        const char c = rtf[i];
        if (c == '{') {
            flushBytes();
            // The new group copies its parent's state, so a skip set in a parent covers every
            // nested group.
            stack.append(stack.last());
            ++i;
            continue;
        }
        if (c == '}') {
            flushBytes();
            if (stack.size() > 1)
                stack.removeLast();
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            if (fallbackToSkip > 0) {
                --fallbackToSkip;
                ++i;
                continue;
            }
            qsizetype j = i;
            // The run stops at the next backslash, brace or line break; line breaks in RTF source
            // are not text and are skipped above.
            while (j < n && rtf[j] != '\\' && rtf[j] != '{' && rtf[j] != '}' && rtf[j] != '\r' && rtf[j] != '\n')
                ++j;
            // Plain bytes are in the document's code page too.
            pendingBytes += rtf.mid(i, j - i);
            i = j;
            continue;
        }
        // A control word or symbol.
        ++i;
        if (i >= n)
            break;
        const char s = rtf[i];
        if (s == '\'') {
            bool ok = false;
            // Two hex digits as one byte; i moves 3 past the quote whether they parse or not, and
            // an unparsable pair adds nothing.
            const int value = rtf.mid(i + 1, 2).toInt(&ok, 16);
            i += 3;
            if (fallbackToSkip > 0) {
                --fallbackToSkip;
                continue;
            }
            if (ok)
                pendingBytes += char(value);
            continue;
        }
        if (!((s >= 'a' && s <= 'z') || (s >= 'A' && s <= 'Z'))) {
            ++i;
            if (s == '*') {
                stack.last().Skip = true;
            } else if (s == '\\' || s == '{' || s == '}') {
                if (fallbackToSkip > 0)
                    --fallbackToSkip;
                else
                    pendingBytes += s;
            } else if (s == '~') {
                put(QString(QChar(0xA0)));
            } else if (s == '_') {
                put(QStringLiteral("-"));
            }
            continue;
        }
        qsizetype j = i;
        while (j < n && ((rtf[j] >= 'a' && rtf[j] <= 'z') || (rtf[j] >= 'A' && rtf[j] <= 'Z')))
            ++j;
        const QByteArray word = rtf.mid(i, j - i);
        qsizetype k = j;
        // The parameter is an optional minus then digits: "\fs-24 " gives word "fs" and parameter
        // -24, and the one space after it is a delimiter and consumed.
        if (k < n && (rtf[k] == '-' || (rtf[k] >= '0' && rtf[k] <= '9'))) {
            ++k;
            while (k < n && rtf[k] >= '0' && rtf[k] <= '9')
                ++k;
        }
        const bool hasParameter = k > j;
        const int parameter = hasParameter ? rtf.mid(j, k - j).toInt() : 0;
        if (k < n && rtf[k] == ' ')
            ++k;
        i = k;

        // Breaks and tabs go through put, so they vanish in skipped groups; \ansicpg changes the
        // page without a flush, so bytes still pending are decoded in the new page.
        if (word == "par" || word == "line" || word == "sect" || word == "row")
            put(QStringLiteral("\n"));
        else if (word == "tab" || word == "cell")
            put(QStringLiteral("\t"));
        else if (word == "ansicpg")
            cp932 = parameter == 932;
        else if (word == "uc")
            stack.last().UnicodeSkip = qMax(0, parameter);
        else if (word == "u" && hasParameter) {
            // The parameter is signed 16-bit, so negatives wrap: -10 becomes 65526. One UTF-16
            // unit is put, and the fallback count comes from the current group.
            const int code = parameter < 0 ? parameter + 65536 : parameter;
            put(QString(QChar(char16_t(code))));
            fallbackToSkip = stack.last().UnicodeSkip;
        } else if (word == "emdash")
            put(QString(QChar(0x2014)));
        else if (word == "endash")
            put(QString(QChar(0x2013)));
        else if (word == "lquote")
            put(QString(QChar(0x2018)));
        else if (word == "rquote")
            put(QString(QChar(0x2019)));
        else if (word == "ldblquote")
            put(QString(QChar(0x201C)));
        else if (word == "rdblquote")
            put(QString(QChar(0x201D)));
        else if (word == "bullet")
            put(QString(QChar(0x2022)));
        else if (IsSkippedDestination(word)) {
            // Flushes before marking, so bytes gathered in this group before the destination word
            // are still shown.
            flushBytes();
            stack.last().Skip = true;
        }
    }
    // Bytes pending at the end of input, even inside an unclosed group that is not skipped, are
    // still decoded.
    flushBytes();
    return text;
}
