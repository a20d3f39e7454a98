#pragma once
// Starting templates written when a screen prints and has none yet.
#include "platform/db/DataSet.h"

#include <QString>

namespace tov::grid {
class GridView;
}

namespace tov::reports {

// TSR/<first 8 letters of FormName>.Rpf with one line per field, when it does not exist. An
// error is shown as information.
void CreateDefaultRecordForm(tov::db::DataSet &DataSet, const QString &FormName);
// TSR/<TemplateName> built from the grid's visible columns, when it does not exist.
void CreateDefaultListTemplate(const tov::grid::GridView &Grid, const QString &TemplateName, const QString &Title);

} // namespace tov::reports
