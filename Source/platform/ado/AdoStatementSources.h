#pragma once
#include "platform/ado/AdoDataSet.h"
#include "platform/ado/AdoDriver.h"

#include <QVariantList>

// A statement source for a dataset (TAdoDataSet::SetStatementSource) that runs the command
// text with values bound to its "?" markers, so that values never become SQL text.
namespace AdoStatementSources {

TAdoDataSet::TStatementSource WithParameters(const QVariantList& parameters);

} // namespace AdoStatementSources
