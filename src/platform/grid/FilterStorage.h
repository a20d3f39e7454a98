#pragma once
// A grid filter as stored text (compact JSON), for saving a grid's view with its filter and
// reading it back: groups with their operator and negation, conditions with their field,
// operator, type and typed values (dates, date-times and times keep their type).
#include "platform/grid/FilterNode.h"

#include <QString>

namespace tov::grid {

QString filterToStorageText(const FilterNode &root);
// Throws FilterError for a text that is not a stored filter.
FilterNode filterFromStorageText(const QString &text);

} // namespace tov::grid
