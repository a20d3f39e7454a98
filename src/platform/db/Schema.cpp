#include "platform/db/Schema.h"

namespace tov::db {

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Unknown: return QStringLiteral("unknown");
    case FieldType::Integer: return QStringLiteral("integer");
    case FieldType::BigInt: return QStringLiteral("bigint");
    case FieldType::SmallInt: return QStringLiteral("smallint");
    case FieldType::Boolean: return QStringLiteral("boolean");
    case FieldType::Float: return QStringLiteral("float");
    case FieldType::Decimal: return QStringLiteral("decimal");
    case FieldType::Text: return QStringLiteral("text");
    case FieldType::Memo: return QStringLiteral("memo");
    case FieldType::DateTime: return QStringLiteral("datetime");
    case FieldType::Date: return QStringLiteral("date");
    case FieldType::Time: return QStringLiteral("time");
    case FieldType::Guid: return QStringLiteral("guid");
    case FieldType::Blob: return QStringLiteral("blob");
    }
    return {};
}

const ColumnInfo *TableSpec::column(const QString &name) const
{
    for (const ColumnInfo &c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

} // namespace tov::db
