/*
 * Maps the program's folders and files onto Qt's standard locations, registers the project file
 * type by the freedesktop conventions, and builds quoted names and parameter markers from the
 * settings. The file association writes a shared-mime-info package and a desktop entry through
 * WriteWholeFile, then asks the desktop tools to rebuild their caches. Logging and the quoting
 * helpers read the global ApplicationOption on each call, so a changed setting applies from the
 * next call on.
 */
#include "core/AppUtils.h"

#include "Common/VgError.h"
#include "core/AppOption.h"
#include "core/LogViewDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>

TLogFile RunLog;

namespace {

const QString kProductTitle = QStringLiteral("Velgrano Quillet");
const QString kProjectMimeType = QStringLiteral("application/x-velgrano-quillet-project");
const QString kDesktopFileName = QStringLiteral("velgrano-quillet.desktop");

QString WithTrailingSeparator(const QString& folder)
{
    return folder.endsWith('/') ? folder : folder + '/';
}

QString UserDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

// An argument of a desktop entry's Exec line: always quoted, with the characters the entry
// format reserves escaped, so any program path reaches the program as one argument.
QString QuotedExecArgument(const QString& argument)
{
    QString quoted;
    for (const QChar c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    // A literal % is doubled because the Exec line gives % its own meaning, as in the %f after the
    // program.
    quoted.replace('%', QStringLiteral("%%"));
    // The entry's own escape rules apply to the whole value as well.
    quoted.replace('\\', QStringLiteral("\\\\"));
    return '"' + quoted + '"';
}

void WriteWholeFile(const QString& path, const QByteArray& content)
{
    // Parent folders are made first, since the user's mime and applications folders may not exist
    // yet. QSaveFile replaces the target only on commit, so a failed write leaves any earlier file
    // as it was.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) < 0 || !file.commit())
        throw EVgError(QStringLiteral("ファイル %1 に書き込めません。").arg(path));
}

void RemoveFile(const QString& path)
{
    // A file that is already absent counts as removed, so unregistering twice or before
    // registering raises nothing.
    if (QFile::exists(path) && !QFile::remove(path))
        throw EVgError(QStringLiteral("ファイル %1 を削除できません。").arg(path));
}

// Tells the desktop that the types and applications changed: the caches it reads are rebuilt
// where their tools are installed.
void RefreshDesktopCaches()
{
    const struct {
        const char* tool;
        QString folder;
    } caches[] = {{"update-mime-database", UserDataFolder() + QStringLiteral("/mime")},
                  {"update-desktop-database", UserDataFolder() + QStringLiteral("/applications")}};
    for (const auto& cache : caches) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(cache.tool));
        // A tool missing from the PATH or a folder never created is skipped; each run may take up
        // to 30000 ms, and its exit status is not checked, so a failed refresh does not fail the
        // caller.
        if (program.isEmpty() || !QFileInfo(cache.folder).isDir())
            continue;
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, {cache.folder});
        process.waitForFinished(30000);
    }
}

} // namespace

const QString& ApplicationTitle() { return kProductTitle; }

QString GetSpecialFolderPath(int folderId)
{
    switch (folderId) {
    case CSIDL_PERSONAL:
        return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    case CSIDL_APPDATA:
        return QDir::cleanPath(UserDataFolder());
    default:
        return QString();
    }
}

QString GetMyDocumentsDirectory() { return GetSpecialFolderPath(CSIDL_PERSONAL); }

QString GetUserDataDirectory()
{
    return GetSpecialFolderPath(CSIDL_APPDATA) + QStringLiteral("/VelgranoSoft/Quillet");
}

QString GetAppDirectory() { return WithTrailingSeparator(QCoreApplication::applicationDirPath()); }

QString GetResourceDirectory()
{
    // With no variable set and the program in /usr/bin: /usr/bin/Quillet.mdl is absent, so
    // /usr/share/quillet/ is returned when that folder exists, else /usr/bin/.
    const QString configured = qEnvironmentVariable("QUILLET_RESOURCE_DIR");
    if (!configured.isEmpty())
        return WithTrailingSeparator(QDir::cleanPath(configured));
    const QString appDirectory = GetAppDirectory();
    if (QFileInfo::exists(appDirectory + QStringLiteral("Quillet.mdl")))
        return appDirectory;
    const QString shared = QDir::cleanPath(appDirectory + QStringLiteral("../share/quillet"));
    if (QFileInfo(shared).isDir())
        return WithTrailingSeparator(shared);
    return appDirectory;
}

QString ApplicationIconPath() { return GetResourceDirectory() + QStringLiteral("Quillet.png"); }

QString GetProjectTemplatePath() { return GetResourceDirectory() + QStringLiteral("Quillet.mdl"); }

QString GetTempProjectFileName(const QString& folder)
{
    QTemporaryFile file((folder.isEmpty() ? QDir::tempPath() : folder) + QStringLiteral("/vqsXXXXXX.tmp"));
    // Without this the file would be deleted when the object leaves scope, and the returned path
    // would name nothing.
    file.setAutoRemove(false);
    if (!file.open())
        throw EVgError(QStringLiteral("一時ファイルを作成できません。 %1").arg(file.errorString()));
    return file.fileName();
}

QString FileAssociationMimeFile()
{
    return UserDataFolder() + QStringLiteral("/mime/packages/velgrano-quillet-project.xml");
}

QString FileAssociationDesktopFile()
{
    return UserDataFolder() + QStringLiteral("/applications/") + kDesktopFileName;
}

void RegisterFileAssociation()
{
    const QString description = kProductTitle + QStringLiteral(" プロジェクトファイル");
    // The description is HTML-escaped because it lands in XML element text.
    const QString mime =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"%1\">\n"
                       "    <comment>%2</comment>\n"
                       "    <glob pattern=\"*.vqp\"/>\n"
                       "  </mime-type>\n"
                       "</mime-info>\n")
            .arg(kProjectMimeType, description.toHtmlEscaped());
    // %f stands for the file being opened, which is why QuotedExecArgument doubles any % in the
    // program path; NoDisplay keeps the entry out of menus while it still serves as an opener.
    const QString desktop =
        QStringLiteral("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=%1\n"
                       "Comment=%2\n"
                       "Exec=%3 %f\n"
                       "Icon=%4\n"
                       "MimeType=%5;\n"
                       "Terminal=false\n"
                       "NoDisplay=true\n")
            .arg(kProductTitle, description,
                 QuotedExecArgument(QCoreApplication::applicationFilePath()),
                 ApplicationIconPath(), kProjectMimeType);
    // Both files or neither: a type without its program would send *.vqp nowhere.
    WriteWholeFile(FileAssociationMimeFile(), mime.toUtf8());
    try {
        WriteWholeFile(FileAssociationDesktopFile(), desktop.toUtf8());
    } catch (...) {
        // Removing the type file undoes the first write; its result is ignored so the original
        // error is what propagates.
        QFile::remove(FileAssociationMimeFile());
        throw;
    }
    RefreshDesktopCaches();
}

void UnregisterFileAssociation()
{
    // The type file goes first; if its removal throws, the desktop entry stays and no cache is
    // refreshed.
    RemoveFile(FileAssociationMimeFile());
    RemoveFile(FileAssociationDesktopFile());
    RefreshDesktopCaches();
}

void WriteLog(const QString& text)
{
    if (ApplicationOption.LogRecord)
        RunLog.Add(kProductTitle, text);
}

void ShowLog()
{
    TLogViewDialog dialog(RunLog.Records(), QApplication::activeWindow());
    dialog.exec();
}

QString QuoteIdentifier(const QString& name)
{
    const QString& closing = ApplicationOption.QueryQuoteEndChar;
    QString quoted = name;
    // An empty closing quote also skips the doubling, so with both settings empty the name comes
    // back unchanged.
    if (closing.size() == 1)
        quoted.replace(closing, closing + closing);
    return ApplicationOption.QueryQuoteStartChar + quoted + closing;
}

QString MakeParamName(const QString& name)
{
    return ApplicationOption.QueryParamStartChar + name + ApplicationOption.QueryParamEndChar;
}

QString StripParamName(const QString& marker)
{
    const QString& opening = ApplicationOption.QueryParamStartChar;
    const QString& closing = ApplicationOption.QueryParamEndChar;
    QString name = marker;
    // The opening text is removed before the closing text: with both set to ":" the marker ":"
    // loses its one character to the opening, and the empty rest no longer ends with ":", giving
    // an empty name.
    if (!opening.isEmpty() && name.startsWith(opening))
        name.remove(0, opening.size());
    // Never cut a surrogate pair in two: the closing text must start on a whole character.
    if (!closing.isEmpty() && name.endsWith(closing)) {
        const qsizetype start = name.size() - closing.size();
        if (!(start > 0 && name[start].isLowSurrogate() && name[start - 1].isHighSurrogate()))
            name.chop(closing.size());
    }
    return name;
}
