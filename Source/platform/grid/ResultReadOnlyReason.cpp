/*
 * Picks the user-facing message that explains why a record view's rows cannot be edited, or an
 * empty string when they can be or no active view exists.
 */
#include "platform/grid/ResultReadOnlyReason.h"

#include "platform/ado/AdoRecordView.h"

QString ResultReadOnlyReason(const TAdoRecordView* view, bool switchedOff)
{
    if (!view || !view->Active())
        return QString();
    // A switched-off owner and a read-only view share this message, and it is checked before
    // CanModify.
    if (switchedOff || view->ReadOnly())
        return QStringLiteral("データの変更は許可されていません（オプション「可能な場合、データの変更を許可する」がオフです）。");
    if (!view->CanModify())
        return QStringLiteral("この結果は読み取り専用です。編集できるのは、一つの表の列だけを主キー（SQLite では rowid でも可）とともに選んだ結果です。");
    return QString();
}
