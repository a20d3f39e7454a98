#include "platform/db/DataSet.h"

namespace tov::db {

QVariant Field::value() const
{
    if (owner_->eof())
        return {};
    return owner_->rows_[owner_->row_][index_];
}

bool Field::isNull() const { return value().isNull(); }
QString Field::asString() const { return value().toString(); }
int Field::asInteger() const { return value().toInt(); }
qint64 Field::asLargeInt() const { return value().toLongLong(); }
double Field::asFloat() const { return value().toDouble(); }
bool Field::asBoolean() const
{
    const QVariant v = value();
    return v.typeId() == QMetaType::QString ? v.toString() == u"1" || v.toString().compare(u"true", Qt::CaseInsensitive) == 0
                                            : v.toBool();
}
QDateTime Field::asDateTime() const { return value().toDateTime(); }

DataSet::DataSet(QObject *parent) : QObject(parent) {}
DataSet::~DataSet() = default;

void DataSet::open()
{
    close();
    if (!connection_)
        throw DbError(ErrorKind::Other, QStringLiteral("Veri kümesinin bağlantısı yok."));
    const int previousTimeout = connection_->commandTimeout();
    const bool ownTimeout = commandTimeout_ > 0 && commandTimeout_ != previousTimeout;
    if (ownTimeout)
        connection_->setCommandTimeout(commandTimeout_);
    try {
        Query q = connection_->query(commandText_, params_);
        fields_.reserve(q.columnCount());
        for (int i = 0; i < q.columnCount(); ++i) {
            auto f = std::make_shared<Field>();
            f->owner_ = this;
            f->index_ = i;
            f->info_ = q.columns()[i];
            fields_.append(f);
        }
        const int n = q.columnCount();
        while (q.next()) {
            QVector<QVariant> row(n);
            for (int i = 0; i < n; ++i)
                row[i] = q.value(i);
            rows_.append(std::move(row));
        }
    } catch (...) {
        if (ownTimeout)
            connection_->setCommandTimeout(previousTimeout);
        close();
        throw;
    }
    if (ownTimeout)
        connection_->setCommandTimeout(previousTimeout);
    active_ = true;
    row_ = 0;
}

void DataSet::close()
{
    active_ = false;
    row_ = 0;
    fields_.clear();
    rows_.clear();
}

Field *DataSet::findField(const QString &name)
{
    for (const auto &f : fields_)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field &DataSet::fieldByName(const QString &name)
{
    if (Field *f = findField(name))
        return *f;
    throw DbError(ErrorKind::MissingObject, QStringLiteral("Alan bulunamadı: %1").arg(name));
}

} // namespace tov::db
