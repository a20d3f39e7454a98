#include "reports/DataSetRows.h"

namespace tov::reports {

using tov::db::FieldType;

FieldKind DataSetRows::fieldKind(int index) const
{
    switch (data_.field(index).dataType()) {
    case FieldType::Integer:
    case FieldType::SmallInt:
        return FieldKind::Integer;
    case FieldType::BigInt:
        return FieldKind::BigInt;
    case FieldType::Float:
        return FieldKind::Float;
    case FieldType::Decimal:
        return isCurrency(index) ? FieldKind::Currency : FieldKind::Float;
    case FieldType::DateTime:
        return FieldKind::DateTime;
    case FieldType::Date:
        return FieldKind::Date;
    case FieldType::Time:
        return FieldKind::Time;
    case FieldType::Boolean:
        return FieldKind::Boolean;
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Guid:
        return FieldKind::Text;
    default:
        return FieldKind::Other;
    }
}

bool DataSetRows::isCurrency(int index) const
{
    // The money type, as the connection or the catalog tells it: a decimal(19,4) that is no
    // money prints as the decimal it is.
    return data_.field(index).info().money;
}

int DataSetRows::indexOf(const QString &name) const
{
    if (tov::db::Field *f = data_.findField(name))
        return f->index();
    return -1;
}

} // namespace tov::reports
