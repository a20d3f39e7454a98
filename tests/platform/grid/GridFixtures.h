#pragma once
// Small models for the grid tests: a guest list with Turkish texts, and a model that hands out
// its rows in batches and counts how often it was asked for more.
#include "platform/grid/GridView.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QStandardItemModel>
#include <memory>

namespace tov::grid::test {

struct Guest {
    const char *room;
    const char *name;
    const char *country;
    int nights;
    double amount;
    QDateTime arrival;
    const char *card; // empty: no card written
};

inline const std::vector<Guest> &guests()
{
    static const std::vector<Guest> g = {
        {"101", "Şükrü Çağlar", "Türkiye", 3, 1500.50, QDateTime(QDate(2024, 1, 5), QTime(14, 30)), "K-1001"},
        {"102", "İsmail Işık", "Türkiye", 1, 420.00, QDateTime(QDate(2024, 1, 5), QTime(9, 0)), ""},
        {"103", "Gülşen Öztürk", "Almanya", 5, 2750.00, QDateTime(QDate(2024, 1, 6), QTime(18, 15)), "K-1003"},
        {"104", "Ayşe Yılmaz", "Türkiye", 2, 980.25, QDateTime(QDate(2024, 1, 4), QTime(11, 0)), ""},
        {"105", "Ömer Ünal", "İngiltere", 4, 1999.99, QDateTime(QDate(2024, 1, 7), QTime(23, 45)), "K-1005"},
        {"201", "Çiğdem Ilgaz", "Almanya", 2, 860.00, QDateTime(QDate(2024, 1, 5), QTime(0, 0)), ""},
        {"202", "Ali Rıza Doğan", "Rusya", 7, 3600.00, QDateTime(QDate(2024, 1, 3), QTime(16, 20)), "K-2002"},
        {"203", "Zeynep Şahin", "İngiltere", 1, 390.00, QDateTime(QDate(2024, 1, 8), QTime(12, 0)), ""},
        {"204", "Ilgın Erdoğan", "Rusya", 3, 1250.00, QDateTime(QDate(2024, 1, 6), QTime(8, 5)), "K-2004"},
        {"205", "İpek Güneş", "Türkiye", 6, 2400.00, QDateTime(QDate(2024, 1, 2), QTime(13, 10)), ""},
    };
    return g;
}

// Columns ODANO, ADI, ULKE, GECE (int), TUTAR (double), GELIS (date-time), KARTNO (null when empty).
inline std::unique_ptr<QStandardItemModel> guestModel()
{
    auto m = std::make_unique<QStandardItemModel>(int(guests().size()), 7);
    const char *fields[] = {"ODANO", "ADI", "ULKE", "GECE", "TUTAR", "GELIS", "KARTNO"};
    const char *captions[] = {"Oda No", "Misafir Adı", "Ülke", "Gece", "Tutar", "Geliş Tarihi", "Kart No"};
    for (int c = 0; c < 7; ++c) {
        m->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(captions[c]), Qt::DisplayRole);
        m->setHeaderData(c, Qt::Horizontal, QString::fromLatin1(fields[c]), FieldNameRole);
    }
    for (int r = 0; r < int(guests().size()); ++r) {
        const Guest &g = guests()[size_t(r)];
        auto set = [&](int c, const QVariant &v) {
            auto *item = new QStandardItem;
            item->setData(v, Qt::EditRole);
            m->setItem(r, c, item);
        };
        set(0, QString::fromUtf8(g.room));
        set(1, QString::fromUtf8(g.name));
        set(2, QString::fromUtf8(g.country));
        set(3, g.nights);
        set(4, g.amount);
        set(5, g.arrival);
        set(6, *g.card ? QVariant(QString::fromUtf8(g.card)) : QVariant());
    }
    return m;
}

// Rows 0..total-1 with ID = row, GRP = row % groups, VAL = row * 0.5, handed out batch by batch.
class BatchModel : public QAbstractTableModel {
public:
    BatchModel(int total, int batch, int groups = 10)
        : total_(total)
        , batch_(batch)
        , groups_(groups)
        , loaded_(std::min(total, batch))
    {
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : loaded_; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        const int r = index.row();
        switch (index.column()) {
        case 0: return r;
        case 1: return QStringLiteral("G%1").arg(r % groups_, 3, 10, QLatin1Char('0'));
        default: return r * 0.5;
        }
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || (role != Qt::DisplayRole && role != FieldNameRole))
            return {};
        static const char *names[] = {"ID", "GRP", "VAL"};
        return QString::fromLatin1(names[section]);
    }
    bool canFetchMore(const QModelIndex &parent) const override
    {
        return !parent.isValid() && (stuck_ || loaded_ < total_);
    }
    void fetchMore(const QModelIndex &parent) override
    {
        if (parent.isValid())
            return;
        ++fetches_;
        if (stuck_)
            return; // promises rows, gives none
        const int n = std::min(batch_, total_ - loaded_);
        if (n <= 0)
            return;
        beginInsertRows({}, loaded_, loaded_ + n - 1);
        loaded_ += n;
        endInsertRows();
    }
    int fetches() const { return fetches_; }
    void setStuck(bool on) { stuck_ = on; }

private:
    int total_, batch_, groups_, loaded_;
    int fetches_ = 0;
    bool stuck_ = false;
};

} // namespace tov::grid::test
