#pragma once
#include <QString>

class TAdoRecordView;

// Why the rows a record view shows cannot be changed, in the words the user is told (the grid's
// hint when something is typed into it, the navigator's greyed buttons); empty when they can be
// changed or nothing is shown. switchedOff: the owner has turned editing off.
QString ResultReadOnlyReason(const TAdoRecordView* view, bool switchedOff);
