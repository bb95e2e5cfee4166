/*
 * Turns the two comparison settings into a program path and an argument list, so the comparison
 * program can be started without a shell. DiffProgramPath only unwraps quoting. DiffArguments
 * first splits the parameter text with SplitArguments and then replaces %1 and %2 in each piece
 * with SubstitutePaths. Because substitution runs after splitting, a substituted path is never
 * split or unquoted. The two public calls share no state.
 */
#include "windows/DiffCommand.h"

QString DiffProgramPath(const QString& commandSetting)
{
    QString path = commandSetting.trimmed();
    if (path.size() >= 2 && path.startsWith(u'"') && path.endsWith(u'"')) {
        // The outer pair is removed first, and then each doubled quote becomes one. For example,
        // "my ""new"" diff" becomes: my "new" diff. A lone quote is shorter than two characters
        // and stays as it is.
        path = path.mid(1, path.size() - 2);
        path.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    }
    return path;
}

namespace {

QStringList SplitArguments(const QString& text)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            // A doubled quote counts only inside quotes. Outside quotes, "" opens and closes at
            // once, which still yields an empty argument because inArgument is set. An unclosed
            // quote keeps blanks in the last argument up to the end.
            if (quoted && i + 1 < text.size() && text[i + 1] == u'"') {
                current += u'"';
                ++i;
            } else {
                quoted = !quoted;
            }
            // Quotes may sit inside a word: a"b c"d gives the single argument "ab cd".
            inArgument = true;
        } else if (!quoted && (c == u' ' || c == u'\t')) {
            if (inArgument)
                arguments << current;
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments << current;
    return arguments;
}

// One pass, so a path that itself holds "%2" is not replaced again.
QString SubstitutePaths(const QString& argument, const QString& firstPath, const QString& secondPath)
{
    QString result;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        // Only %1 and %2 are replaced. %3, a trailing % and any other % are copied unchanged.
        if (argument[i] == u'%' && i + 1 < argument.size() && (argument[i + 1] == u'1' || argument[i + 1] == u'2')) {
            result += argument[i + 1] == u'1' ? firstPath : secondPath;
            ++i;
        } else {
            result += argument[i];
        }
    }
    return result;
}

} // namespace

QStringList DiffArguments(const QString& paramSetting, const QString& firstPath, const QString& secondPath)
{
    QStringList arguments = SplitArguments(paramSetting);
    for (QString& argument : arguments)
        argument = SubstitutePaths(argument, firstPath, secondPath);
    return arguments;
}
