#pragma once
// Engine-neutral descriptions of columns and tables, as the catalog reports them and as
// the schema upkeep asks for them.
#include <QString>
#include <QVector>

namespace tov::db {

enum class FieldType {
    Unknown,
    Integer,  // 32-bit
    BigInt,
    SmallInt,
    Boolean,  // BIT: 0/1 on every engine (smallint on PostgreSQL)
    Float,
    Decimal,  // fixed point, money
    Text,     // VARCHAR/NVARCHAR(size)
    Memo,     // TEXT/NTEXT/VARCHAR(MAX)
    DateTime,
    Date,
    Time,
    Guid,
    Blob,
};

QString fieldTypeName(FieldType type);

struct ColumnInfo {
    QString name;          // upper case on every engine
    FieldType type = FieldType::Unknown;
    int size = 0;          // characters for Text, 0 when not declared
    int precision = 0;     // Decimal
    int scale = 0;         // Decimal
    bool nullable = true;
    QString defaultText;   // the default expression as the catalog holds it, empty when none
    bool autoIncrement = false;
    bool primaryKey = false;
    QString nativeType;    // the engine's own type name, for messages
    bool unique = false;   // a UNIQUE constraint made with the table (the catalog does not report it)
    bool money = false;    // Decimal(19,4) of the money type: as text it has 2 decimals, as SQL Server's money
};

enum class KeyKind {
    None,     // no primary key (a nullable key column also means none)
    Integer,  // INT key the program fills itself (counters)
    Identity, // INT key the server fills
    Guid,     // GUID key
    Text,     // text key
};

struct TableSpec {
    QString name;
    QVector<ColumnInfo> columns;
    QString keyColumn;          // empty: no primary key
    KeyKind keyKind = KeyKind::None;

    const ColumnInfo *column(const QString &name) const;
};

// A fixed-point column's precision, scale and money mark from the type its table declares on
// the embedded database ("DECIMAL REAL(18,2)", "MONEY REAL(19,4)", "SMALLMONEY"): nothing for a
// column of another type.
void setDeclaredDecimal(ColumnInfo &c, const QString &declared);
// Marks a column as money: decimal(19,4), shown with 2 decimals as SQL Server's money.
void markMoney(ColumnInfo &c);

} // namespace tov::db
