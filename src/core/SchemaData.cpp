#include "core/SchemaData.h"
#include "core/Connections.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

// The schema definitions are built into the core library; a static library must register them.
static void initCoreResources() { Q_INIT_RESOURCE(tov_schema); }

namespace tov::core {

using tov::db::ColumnInfo;
using tov::db::FieldType;
using tov::db::KeyKind;
using tov::db::TableSpec;

namespace {

FieldType typeNamed(const QString &name)
{
    static const QHash<QString, FieldType> types{
        {QStringLiteral("integer"), FieldType::Integer}, {QStringLiteral("bigint"), FieldType::BigInt},
        {QStringLiteral("smallint"), FieldType::SmallInt}, {QStringLiteral("bit"), FieldType::Boolean},
        {QStringLiteral("float"), FieldType::Float},     {QStringLiteral("decimal"), FieldType::Decimal},
        {QStringLiteral("text"), FieldType::Text},       {QStringLiteral("memo"), FieldType::Memo},
        {QStringLiteral("datetime"), FieldType::DateTime}, {QStringLiteral("date"), FieldType::Date},
        {QStringLiteral("time"), FieldType::Time},       {QStringLiteral("guid"), FieldType::Guid},
        {QStringLiteral("blob"), FieldType::Blob},
    };
    const auto it = types.constFind(name.toLower());
    if (it == types.constEnd())
        throw std::runtime_error(QStringLiteral("unknown column type '%1'").arg(name).toStdString());
    return *it;
}

KeyKind keyKindNamed(const QString &name)
{
    if (name.isEmpty() || name == u"none")
        return KeyKind::None;
    if (name == u"identity")
        return KeyKind::Identity;
    if (name == u"integer")
        return KeyKind::Integer;
    if (name == u"guid")
        return KeyKind::Guid;
    if (name == u"text")
        return KeyKind::Text;
    throw std::runtime_error(QStringLiteral("unknown key kind '%1'").arg(name).toStdString());
}

TableSpec specFrom(const QJsonObject &t)
{
    TableSpec spec;
    spec.name = t.value(u"name").toString();
    spec.keyColumn = t.value(u"key").toString();
    spec.keyKind = keyKindNamed(t.value(u"keyKind").toString(spec.keyColumn.isEmpty() ? QString() : QStringLiteral("integer")));
    if (spec.name.isEmpty())
        throw std::runtime_error("a table without a name");
    for (const QJsonValue &v : t.value(u"columns").toArray()) {
        const QJsonObject c = v.toObject();
        ColumnInfo col;
        col.name = c.value(u"name").toString().toUpper();
        const QString type = c.value(u"type").toString();
        // Money is a decimal of 19 digits, 4 of them decimals, that prints as money.
        col.money = type.compare(u"money", Qt::CaseInsensitive) == 0;
        col.type = col.money ? FieldType::Decimal : typeNamed(type);
        col.size = c.value(u"size").toInt();
        col.precision = col.money ? 19 : c.value(u"precision").toInt();
        col.scale = col.money ? 4 : c.value(u"scale").toInt();
        col.nullable = !c.value(u"notNull").toBool(false);
        col.defaultText = c.value(u"default").toString();
        col.unique = c.value(u"unique").toBool(false);
        if (col.name.isEmpty())
            throw std::runtime_error(QStringLiteral("a column without a name in %1").arg(spec.name).toStdString());
        spec.columns.append(col);
    }
    if (!spec.keyColumn.isEmpty() && !spec.column(spec.keyColumn))
        throw std::runtime_error(QStringLiteral("key %1 is not a column of %2").arg(spec.keyColumn, spec.name).toStdString());
    return spec;
}

} // namespace

TableSpec ParseTableSpec(const QByteArray &json)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (doc.isNull())
        throw std::runtime_error(err.errorString().toStdString());
    return specFrom(doc.object());
}

QString SchemaDatabase(const QString &resource)
{
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object().value(u"database").toString();
}

QVector<TableSpec> LoadSchemaTables(const QString &resource)
{
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("schema definition %1 cannot be read").arg(resource).toStdString());
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (doc.isNull())
        throw std::runtime_error(QStringLiteral("%1: %2").arg(resource, err.errorString()).toStdString());
    QVector<TableSpec> out;
    for (const QJsonValue &t : doc.object().value(u"tables").toArray())
        out.append(specFrom(t.toObject()));
    return out;
}

QStringList CreateMissingTables(tov::db::Connection &connection, const QVector<TableSpec> &tables, const QString &qualifier)
{
    QStringList created;
    tov::db::Dialect &d = connection.dialect();
    for (TableSpec spec : tables) {
        if (!qualifier.isEmpty())
            spec.name = qualifier + u'.' + spec.name;
        if (d.tableExists(spec.name))
            continue;
        d.createTable(spec);
        created << spec.name;
    }
    return created;
}

namespace {

// The shipped tables of the main database and of the setup database.
const std::pair<QVector<TableSpec>, QVector<TableSpec>> &shippedTables()
{
    static const bool resources = (initCoreResources(), true);
    Q_UNUSED(resources);
    // Every file under schema/ says which database its tables belong to.
    static const auto sets = [] {
        std::pair<QVector<TableSpec>, QVector<TableSpec>> out;
        const QStringList files = QDir(QStringLiteral(":/schema")).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
        for (const QString &f : files) {
            const QString path = QStringLiteral(":/schema/") + f;
            (SchemaDatabase(path) == u"setup" ? out.second : out.first) += LoadSchemaTables(path);
        }
        return out;
    }();
    return sets;
}

} // namespace

void EnsureStandardTables(tov::db::Connection &main)
{
    const auto &[standard, setup] = shippedTables();
    CreateMissingTables(main, standard);
    // SQL Server keeps the setup database apart; SQLite attaches it, PostgreSQL has it as a schema.
    if (main.engine() != tov::db::Engine::SqlServer)
        CreateMissingTables(main, setup, SetupDatabaseName);
}

const TableSpec *ShippedTable(const QString &name)
{
    const auto &[standard, setup] = shippedTables();
    for (const QVector<TableSpec> *set : {&standard, &setup})
        for (const TableSpec &t : *set)
            if (t.name.compare(name, Qt::CaseInsensitive) == 0)
                return &t;
    return nullptr;
}

} // namespace tov::core
