/*
 * Decides icons and type texts from a QFileInfo's link and folder flags and its name alone; the
 * three icons are taken from the application style once, when the provider is built.
 */
#include "platform/shellviews/NameIconProvider.h"

#include <QApplication>
#include <QFileInfo>
#include <QStyle>

TNameIconProvider::TNameIconProvider()
{
    QStyle* style = QApplication::style();
    m_folder = style->standardIcon(QStyle::SP_DirIcon);
    m_file = style->standardIcon(QStyle::SP_FileIcon);
    m_link = style->standardIcon(QStyle::SP_FileLinkIcon);
}

QIcon TNameIconProvider::icon(IconType type) const
{
    // Drives and the computer are shown with the folder icon; every other kind gets the file icon.
    return type == Folder || type == Drive || type == Computer ? m_folder : m_file;
}

QIcon TNameIconProvider::icon(const QFileInfo& info) const
{
    // A link is checked before isDir, so a link to a folder shows the link icon and "ショートカット".
    if (info.isSymLink())
        return m_link;
    return info.isDir() ? m_folder : m_file;
}

QString TNameIconProvider::type(const QFileInfo& info) const
{
    if (info.isSymLink())
        return QStringLiteral("ショートカット");
    if (info.isDir())
        return QStringLiteral("フォルダ");
    const QString suffix = info.suffix();
    // "report.sql" gives "SQL ファイル".
    return suffix.isEmpty() ? QStringLiteral("ファイル") : suffix.toUpper() + QStringLiteral(" ファイル");
}

TNameIconProvider& SharedNameIconProvider()
{
    static TNameIconProvider* provider = new TNameIconProvider;
    return *provider;
}
