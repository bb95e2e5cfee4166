/*
 * Builds an export's proposed path: drops the caption's last extension, turns separators and
 * control characters into "_", and joins the stem and suffix to the folder.
 */
#include "documents/ExportFileName.h"

#include <QDir>

QString ExportFileName(const QString& folder, const QString& caption, const QString& suffix)
{
    QString stem = caption;
    const qsizetype dot = stem.lastIndexOf(u'.');
    const qsizetype separator = qMax(stem.lastIndexOf(u'/'), stem.lastIndexOf(u'\\'));
    // A leading dot of the last segment is kept: ".bashrc" and "a/.x" keep their names, while
    // "q.sql" becomes "q".
    if (dot > 0 && dot > separator + 1)
        stem.truncate(dot); // the extension goes, as a file name's would
    for (QChar& c : stem)
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            c = u'_';
    if (stem.trimmed().isEmpty() || QString(stem).remove(u'.').isEmpty())
        stem = QStringLiteral("_");
    return QDir(folder).filePath(stem + suffix);
}
