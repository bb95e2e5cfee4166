/*
 * Locates the designer's language file in the resource folder and registers its lines with the
 * designer's language manager.
 */
#include "explorers/QueryDesignerLanguage.h"

#include "Common/VgError.h"
#include "core/AppUtils.h"
#include "platform/querydesigner/QdLanguage.h"

#include <QFile>

QString QueryDesignerLanguageFile()
{
    return GetResourceDirectory() + QStringLiteral("QueryDesigner.Japanese.lng");
}

void RegisterQueryDesignerLanguage()
{
    QFile file(QueryDesignerLanguageFile());
    if (!file.open(QIODevice::ReadOnly))
        throw EVgError(QStringLiteral("クエリーデザイナの言語ファイル %1 を読み込めません。").arg(file.fileName()));
    // Read as UTF-8 and cut at LF only, so a CR stays at the end of each line.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    TQdLanguageManager& manager = TQdLanguageManager::Instance();
    manager.AddLanguage(QStringLiteral("Japanese"), lines);
    manager.SetCurrentLanguage(QStringLiteral("Japanese"));
}
