#pragma once
#include <QString>
#include <QStringList>

// What the query explorer's "New" menu creates. Nothing is ever overwritten: a name already
// taken becomes "name (2)", "name (3)" ... before its extension. Each returns the path created,
// empty when nothing could be created.
namespace QueryExplorerNewItems {

// "新しいフォルダ".
QString CreateFolder(const QString& folder);
// An empty "新しいテキスト ドキュメント.txt".
QString CreateTextDocument(const QString& folder);
// A copy of a file of the templates folder, under the template's name.
QString CreateFromTemplate(const QString& folder, const QString& templatePath);

// The user's templates folder (XDG_TEMPLATES_DIR of user-dirs.dirs); empty when it is not set,
// is the home folder itself, or does not exist.
QString TemplatesFolder();
// The regular files of the templates folder, sorted by name.
QStringList TemplateFiles();

} // namespace QueryExplorerNewItems
