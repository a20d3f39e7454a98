#pragma once
// Lookup fields on the standard forms: the choices a lookup column or box offers (the lookup
// dataset's rows as key value and result text), the drop-downs of a grid's lookup columns, and
// clearing a lookup by the Delete key.
#include "platform/db/DataSet.h"
#include "platform/grid/GridView.h"

class QComboBox;

namespace tov::stdforms {

// The lookup's choices in the order of its dataset (its filter applies): the key value and the
// result text; for a lookup bound by several keys the list of the row's key values (what the
// lookup field takes to set them all). Rows with an empty key are left out; a text several
// rows share is followed by the row's keys in brackets ("Standart (2, DLX)"). Empty for a
// dataset that is not open.
QVector<tov::grid::GridView::LookupItem> LookupItems(const tov::db::FieldDef &lookup);
// The single key field a lookup writes; empty when it has several.
QString LookupKeyField(const tov::db::FieldDef &lookup);
// The key fields of a lookup, separated by ';' (what the grid's drop-down is told).
QString LookupKeyFields(const tov::db::FieldDef &lookup);
// Gives every column of the grid that shows a lookup field of the dataset its drop-down (the
// choice writes the key fields). Lookup datasets that are closed are opened for their choices.
void InstallLookupEditors(tov::grid::GridView &grid, tov::db::DataSet &dataSet);
// Fills a combo box with the lookup's choices (texts shown, key values as item data).
void FillLookupCombo(QComboBox &box, const tov::db::FieldDef &lookup);
// The content styles of the columns that are not data columns: lookup columns in the filter
// colour, calculated ones in the calculated colour, where the grid's own styler (a form's row
// colours) gives no background; data columns as the grid paints them.
QColor LookupColumnColour();
QColor CalculatedColumnColour();
void StyleDerivedColumns(tov::grid::GridView &grid, tov::db::DataSet &dataSet);
// Delete on a grid cell of a lookup field that has a value: the row goes into edit and the
// lookup (its keys) is cleared. False when the current cell is no such cell.
bool ClearLookupCell(tov::grid::GridView &grid, tov::db::DataSet &dataSet);
// Whether Delete finds something to clear: a lookup when any of its keys is set (also a key
// that names no row of the lookup, which shows nothing), another field when it is not null.
bool HasValueToClear(const tov::db::Field &field);
// Clears a field as Delete does, the row going into edit first; a lookup clears all its keys.
// A field or key that may not be empty (NOT NULL) refuses with a message naming it, and
// nothing changes.
void ClearForDelete(tov::db::Field &field);

} // namespace tov::stdforms
