#pragma once
#include <QIcon>
#include <QList>

// The node images of the database explorer, index 0 to 11 (favourites, database, the user's
// schema, another schema, the four object folders, table, view, synonym, procedure). The query
// designer shows its tables with the same images.
const QList<QIcon>& DBExplorerImageList();
