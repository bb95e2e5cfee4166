/*
 * Creates new folders, empty text files and copies of template files inside a given folder, never
 * replacing an existing item. Each creator passes a base name and a create step to CreateUnder,
 * which tries the numbered names in turn and returns the first path that the step manages to
 * create. TemplatesFolder finds the templates folder in the XDG user-dirs file. TemplateFiles
 * lists that folder's regular files, which are the paths CreateFromTemplate expects.
 */
#include "explorers/QueryExplorerNewItems.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace QueryExplorerNewItems {

namespace {

// Limits the search for a free name: once "name (10000)" is also taken, CreateUnder stops and
// returns an empty path.
const int kMaxTries = 10000;

// "a.txt" → ("a", ".txt"); a name starting with its only "." has no extension.
std::pair<QString, QString> SplitName(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // dot <= 0 covers both a name with no dot (-1) and a leading dot (0), so ".bashrc" splits as
    // (".bashrc", "").
    if (dot <= 0)
        return {fileName, QString()};
    return {fileName.left(dot), fileName.mid(dot)};
}

QString Candidate(const QString& fileName, int number)
{
    // The first try is the plain name; later tries put the number before the extension, so "a.txt"
    // with number 3 gives "a (3).txt".
    if (number == 1)
        return fileName;
    const auto [base, extension] = SplitName(fileName);
    return QStringLiteral("%1 (%2)%3").arg(base).arg(number).arg(extension);
}

// Tries the free names in turn; `create` fails when the name was taken meanwhile.
template <class TCreate>
QString CreateUnder(const QString& folder, const QString& fileName, TCreate create)
{
    if (!QFileInfo(folder).isDir())
        return QString();
    const QDir dir(folder);
    for (int number = 1; number <= kMaxTries; ++number) {
        const QString path = dir.filePath(Candidate(fileName, number));
        // QFileInfo::exists reports a dangling symbolic link as missing, so isSymLink also counts
        // such a link as taken.
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            continue;
        // The check and the create are separate steps, so a create that fails moves on to the next
        // number instead of ending the search.
        if (create(path))
            return path;
    }
    return QString();
}

} // namespace

QString CreateFolder(const QString& folder)
{
    return CreateUnder(folder, QStringLiteral("新しいフォルダ"), [](const QString& path) { return QDir().mkdir(path); });
}

QString CreateTextDocument(const QString& folder)
{
    return CreateUnder(folder, QStringLiteral("新しいテキスト ドキュメント.txt"), [](const QString& path) {
        QFile file(path);
        // NewOnly makes the open fail if a file appeared after the existence check, so an existing
        // file is never truncated.
        return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    });
}

QString CreateFromTemplate(const QString& folder, const QString& templatePath)
{
    const QFileInfo source(templatePath);
    if (!source.isFile())
        return QString();
    return CreateUnder(folder, source.fileName(), [&](const QString& path) {
        // QFile::copy never replaces an existing file.
        return QFile::copy(templatePath, path);
    });
}

QString TemplatesFolder()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QFile dirs(QDir(config).filePath(QStringLiteral("user-dirs.dirs")));
    // The isFile check comes before open, so a FIFO or device with that name is never opened.
    if (!QFileInfo(dirs.fileName()).isFile() || !dirs.open(QIODevice::ReadOnly))
        return QString();
    static const QRegularExpression line(QStringLiteral("^\\s*XDG_TEMPLATES_DIR\\s*=\\s*\"(.*)\"\\s*$"));
    const QString home = QDir::homePath();
    for (const QByteArray& raw : dirs.read(64 * 1024).split('\n')) {
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(raw));
        if (!match.hasMatch())
            continue;
        QString path = match.captured(1);
        // Only the literal "$HOME" is expanded, so "$HOME/Templates" becomes the home path plus
        // "/Templates"; any other variable stays as written.
        path.replace(QStringLiteral("$HOME"), home);
        path = QDir::cleanPath(path);
        // Pointing at the home folder is how the setting is switched off.
        if (path == QDir::cleanPath(home) || !QFileInfo(path).isDir())
            return QString();
        // The first matching line decides the result, whether that result is a folder or empty.
        return path;
    }
    return QString();
}

QStringList TemplateFiles()
{
    const QString folder = TemplatesFolder();
    if (folder.isEmpty())
        return {};
    QStringList files;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        if (entry.isFile())
            files << entry.absoluteFilePath();
    return files;
}

} // namespace QueryExplorerNewItems
