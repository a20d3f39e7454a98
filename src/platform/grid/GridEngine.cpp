#include "platform/grid/GridEngine.h"
#include "platform/text/TurkishCase.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace tov::grid {

namespace {

QVariant rawValue(const QAbstractItemModel *model, int row, int column)
{
    const QModelIndex idx = model->index(row, column);
    QVariant v = model->data(idx, Qt::EditRole);
    if (!v.isValid())
        v = model->data(idx, Qt::DisplayRole);
    return v;
}

// A column's values as keys that order and hash cheaply: numbers (dates as milliseconds,
// Booleans as 0/1) or folded texts. A value that does not read as the column's type counts as
// null, so it sorts and groups with the empty ones.
struct KeyColumn {
    bool text = false;
    bool descending = false;
    std::vector<double> number;
    std::vector<QString> folded;
    std::vector<char> null;

    KeyColumn(const std::vector<QVariant> &values, ValueType type, bool desc)
        : text(type == ValueType::Text || type == ValueType::Auto)
        , descending(desc)
        , null(values.size(), 0)
    {
        const size_t n = values.size();
        if (text)
            folded.resize(n);
        else
            number.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const QVariant &v = values[i];
            if (isNullValue(v)) {
                null[i] = 1;
                continue;
            }
            if (text) {
                folded[i] = tov::text::turkishFold(v.toString());
                continue;
            }
            std::optional<double> d;
            switch (type) {
            case ValueType::Date:
            case ValueType::DateTime:
                if (const auto dt = toDateTime(v))
                    d = double(type == ValueType::Date ? dt->date().toJulianDay() : dt->toMSecsSinceEpoch());
                break;
            case ValueType::Time:
                if (const auto t = toTime(v))
                    d = double(t->msecsSinceStartOfDay());
                break;
            default:
                d = toNumber(v);
                break;
            }
            if (d && !std::isnan(*d))
                number[i] = *d;
            else
                null[i] = 1;
        }
    }

    // Ascending order of rows a and b, nulls first; the caller applies descending.
    int compare(int a, int b) const
    {
        if (null[size_t(a)] || null[size_t(b)])
            return int(null[size_t(b)]) - int(null[size_t(a)]);
        if (text)
            return tov::text::turkishCompareFolded(folded[size_t(a)], folded[size_t(b)]);
        const double x = number[size_t(a)], y = number[size_t(b)];
        return x < y ? -1 : (y < x ? 1 : 0);
    }
};

} // namespace

void GridEngine::appendPlain(int newRowCount)
{
    const int old = int(order_.size());
    for (int r = old; r < newRowCount; ++r) {
        order_.push_back(r);
        display_.push_back(r);
    }
    reverse_.clear();
}

void GridEngine::build(const QAbstractItemModel *model, const std::vector<EngineColumn> &columns, const Options &options)
{
    const int n = model ? model->rowCount() : 0;
    groups_.clear();
    topGroups_.clear();
    groupCols_.clear();
    reverse_.clear();
    collapsed_ = options.collapsed;

    // Each needed model column is read once.
    std::unordered_map<int, std::vector<QVariant>> cache;
    auto valuesOf = [&](int modelColumn) -> const std::vector<QVariant> & {
        auto it = cache.find(modelColumn);
        if (it != cache.end())
            return it->second;
        std::vector<QVariant> v(static_cast<size_t>(n));
        if (modelColumn >= 0)
            for (int r = 0; r < n; ++r)
                v[size_t(r)] = rawValue(model, r, modelColumn);
        return cache.emplace(modelColumn, std::move(v)).first->second;
    };

    // Filter.
    order_.clear();
    order_.reserve(size_t(n));
    const FilterMatcher *matcher = options.filter;
    if (matcher && !matcher->isEmpty()) {
        std::unordered_map<int, const std::vector<QVariant> *> cols;
        for (int c : matcher->columns())
            cols[c] = &valuesOf(c);
        int row = 0;
        const std::function<QVariant(int)> valueOf = [&](int c) {
            auto it = cols.find(c);
            return it == cols.end() ? QVariant() : (*it->second)[size_t(row)];
        };
        for (row = 0; row < n; ++row)
            if (matcher->matches(valueOf))
                order_.push_back(row);
    } else {
        order_.resize(size_t(n));
        std::iota(order_.begin(), order_.end(), 0);
    }

    // Sort (stable, so equal rows keep the model's order).
    if (options.sort) {
        std::vector<const EngineColumn *> sorted;
        for (const EngineColumn &c : columns)
            if (c.sortOrder != SortOrder::None && c.modelColumn >= 0)
                sorted.push_back(&c);
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const EngineColumn *a, const EngineColumn *b) { return a->sortIndex < b->sortIndex; });
        if (!sorted.empty()) {
            std::vector<KeyColumn> keys;
            keys.reserve(sorted.size());
            for (const EngineColumn *c : sorted)
                keys.emplace_back(valuesOf(c->modelColumn), c->type, c->sortOrder == SortOrder::Descending);
            std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
                for (const KeyColumn &k : keys) {
                    int c = k.compare(a, b);
                    if (c != 0)
                        return k.descending ? c > 0 : c < 0;
                }
                return false;
            });
        }
    }

    // Groups.
    std::vector<const EngineColumn *> grouped;
    for (const EngineColumn &c : columns)
        if (c.groupIndex >= 0)
            grouped.push_back(&c);
    std::stable_sort(grouped.begin(), grouped.end(),
                     [](const EngineColumn *a, const EngineColumn *b) { return a->groupIndex < b->groupIndex; });
    levels_ = int(grouped.size());
    for (const EngineColumn *c : grouped)
        groupCols_.push_back(GroupKeyColumn{c->type, c->sortOrder == SortOrder::Descending, valuesOf(c->modelColumn)});
    if (levels_ > 0)
        groupRange(0, int(order_.size()), 0, -1, QString());
    for (int g = 0; g < int(groups_.size()); ++g)
        if (groups_[size_t(g)].parent < 0)
            topGroups_.push_back(g);

    // Summaries.
    const size_t nc = columns.size();
    footer_.assign(nc, QVariant());
    anyGroupFooter_ = false;
    for (Group &g : groups_) {
        g.groupFooter.assign(nc, QVariant());
        g.groupRow.assign(nc, QVariant());
    }
    for (size_t c = 0; c < nc; ++c) {
        const EngineColumn &col = columns[c];
        const SummaryKind fk = col.summaries[size_t(SummaryPosition::Footer)];
        const SummaryKind gfk = col.summaries[size_t(SummaryPosition::GroupFooter)];
        const SummaryKind gk = col.summaries[size_t(SummaryPosition::Group)];
        if (fk == SummaryKind::None && (levels_ == 0 || (gfk == SummaryKind::None && gk == SummaryKind::None)))
            continue;
        if (col.modelColumn < 0 && fk != SummaryKind::Count && gfk != SummaryKind::Count && gk != SummaryKind::Count)
            continue;
        const std::vector<QVariant> &values = valuesOf(col.modelColumn);
        if (fk != SummaryKind::None)
            footer_[c] = summarize(fk, col.type, values, order_, 0, int(order_.size()));
        anyGroupFooter_ = anyGroupFooter_ || gfk != SummaryKind::None;
        for (Group &g : groups_) {
            if (gfk != SummaryKind::None)
                g.groupFooter[c] = summarize(gfk, col.type, values, order_, g.begin, g.end);
            if (gk != SummaryKind::None)
                g.groupRow[c] = summarize(gk, col.type, values, order_, g.begin, g.end);
        }
    }
    groupCols_.clear(); // the values are not needed once the groups stand
    flatten(options.groupFooters);
}

void GridEngine::groupRange(int begin, int end, int level, int parent, const QString &parentKey)
{
    if (level >= levels_ || begin >= end)
        return;
    const GroupKeyColumn &gc = groupCols_[size_t(level)];
    const bool text = gc.type == ValueType::Text || gc.type == ValueType::Auto;

    // Bucket the rows by key, keeping each bucket's first row (its value shows on the group row).
    struct Bucket {
        int first;
        int count;
        QString key;
    };
    std::vector<Bucket> buckets;
    std::vector<int> bucketOf(size_t(end - begin));
    QHash<QString, int> textIndex;
    std::unordered_map<double, int> numberIndex;
    int nullBucket = -1;
    // One key column over just this range's rows would cost a copy; the keys are made per row.
    for (int i = begin; i < end; ++i) {
        const int row = order_[size_t(i)];
        const QVariant &v = gc.values[size_t(row)];
        int b = -1;
        std::optional<double> num;
        QString folded;
        bool null = isNullValue(v);
        if (!null) {
            if (text) {
                folded = tov::text::turkishFold(v.toString());
            } else {
                switch (gc.type) {
                case ValueType::Date:
                case ValueType::DateTime:
                    if (const auto dt = toDateTime(v))
                        num = double(gc.type == ValueType::Date ? dt->date().toJulianDay() : dt->toMSecsSinceEpoch());
                    break;
                case ValueType::Time:
                    if (const auto t = toTime(v))
                        num = double(t->msecsSinceStartOfDay());
                    break;
                default:
                    num = toNumber(v);
                    break;
                }
                null = !num || std::isnan(*num);
            }
        }
        if (null) {
            if (nullBucket < 0) {
                nullBucket = int(buckets.size());
                buckets.push_back({row, 0, QStringLiteral("\x01")});
            }
            b = nullBucket;
        } else if (text) {
            auto it = textIndex.constFind(folded);
            if (it == textIndex.constEnd()) {
                b = int(buckets.size());
                textIndex.insert(folded, b);
                buckets.push_back({row, 0, folded});
            } else {
                b = it.value();
            }
        } else {
            auto it = numberIndex.find(*num);
            if (it == numberIndex.end()) {
                b = int(buckets.size());
                numberIndex.emplace(*num, b);
                buckets.push_back({row, 0, QString::number(*num, 'g', 17)});
            } else {
                b = it->second;
            }
        }
        bucketOf[size_t(i - begin)] = b;
        ++buckets[size_t(b)].count;
    }

    // Order the groups by their value (nulls first), descending when the column sorts so.
    std::vector<int> orderOfBuckets(buckets.size());
    std::iota(orderOfBuckets.begin(), orderOfBuckets.end(), 0);
    std::sort(orderOfBuckets.begin(), orderOfBuckets.end(), [&](int a, int b) {
        const bool na = a == nullBucket, nb = b == nullBucket;
        int c;
        if (na || nb)
            c = int(nb) - int(na);
        else if (text)
            c = tov::text::turkishCompareFolded(buckets[size_t(a)].key, buckets[size_t(b)].key);
        else
            c = compareValues(gc.values[size_t(buckets[size_t(a)].first)], gc.values[size_t(buckets[size_t(b)].first)],
                              gc.type);
        return gc.descending ? c > 0 : c < 0;
    });

    // Stable counting sort of the range by bucket.
    std::vector<int> start(buckets.size());
    int pos = begin;
    for (int b : orderOfBuckets) {
        start[size_t(b)] = pos;
        pos += buckets[size_t(b)].count;
    }
    std::vector<int> placed(size_t(end - begin));
    std::vector<int> next = start;
    for (int i = begin; i < end; ++i)
        placed[size_t(next[size_t(bucketOf[size_t(i - begin)])]++ - begin)] = order_[size_t(i)];
    std::copy(placed.begin(), placed.end(), order_.begin() + begin);

    for (int b : orderOfBuckets) {
        Group g;
        g.level = level;
        g.parent = parent;
        g.begin = start[size_t(b)];
        g.end = g.begin + buckets[size_t(b)].count;
        g.value = gc.values[size_t(order_[size_t(g.begin)])];
        g.key = parentKey + QChar(0x1F) + buckets[size_t(b)].key;
        g.expanded = !collapsed_.contains(g.key);
        const int gi = int(groups_.size());
        const int gb = g.begin, ge = g.end;
        const QString key = g.key; // groups_ grows below: no references into it
        groups_.push_back(std::move(g));
        if (parent >= 0)
            groups_[size_t(parent)].children.push_back(gi);
        groupRange(gb, ge, level + 1, gi, key);
    }
}

void GridEngine::setCollapsed(const QSet<QString> &collapsed, bool groupFooters)
{
    collapsed_ = collapsed;
    for (Group &g : groups_)
        g.expanded = !collapsed_.contains(g.key);
    flatten(groupFooters);
}

void GridEngine::flatten(bool groupFooters)
{
    reverse_.clear();
    if (groups_.empty()) {
        display_ = order_;
        return;
    }
    display_.clear();
    display_.reserve(order_.size() + groups_.size() * (groupFooters ? 2 : 1));
    for (int g : topGroups_)
        flattenGroup(g, groupFooters);
}

void GridEngine::flattenGroup(int gi, bool groupFooters)
{
    const Group &g = groups_[size_t(gi)];
    display_.push_back(-(2 * gi + 1));
    if (g.expanded) {
        if (!g.children.empty()) {
            for (int c : g.children)
                flattenGroup(c, groupFooters);
        } else {
            display_.insert(display_.end(), order_.begin() + g.begin, order_.begin() + g.end);
        }
    }
    if (groupFooters && anyGroupFooter_)
        display_.push_back(-(2 * gi + 2));
}

RowKind GridEngine::kind(int d) const
{
    const int v = display_[size_t(d)];
    if (v >= 0)
        return RowKind::Data;
    return (-v) % 2 == 1 ? RowKind::GroupHeader : RowKind::GroupFooter;
}

int GridEngine::sourceRow(int d) const
{
    if (d < 0 || d >= int(display_.size()))
        return -1;
    const int v = display_[size_t(d)];
    return v >= 0 ? v : -1;
}

int GridEngine::groupOf(int d) const
{
    if (d < 0 || d >= int(display_.size()))
        return -1;
    const int v = display_[size_t(d)];
    if (v >= 0)
        return -1;
    return (-v - 1) / 2;
}

int GridEngine::displayRowOf(int sourceRow) const
{
    if (sourceRow < 0)
        return -1;
    if (reverse_.empty() && !display_.empty()) {
        int maxRow = -1;
        for (int v : display_)
            maxRow = std::max(maxRow, v);
        reverse_.assign(size_t(maxRow + 1), -1);
        for (int d = 0; d < int(display_.size()); ++d)
            if (display_[size_t(d)] >= 0)
                reverse_[size_t(display_[size_t(d)])] = d;
    }
    return sourceRow < int(reverse_.size()) ? reverse_[size_t(sourceRow)] : -1;
}

QVariant GridEngine::footer(int column) const
{
    return column >= 0 && column < int(footer_.size()) ? footer_[size_t(column)] : QVariant();
}

QVariant summarize(SummaryKind kind, ValueType type, const std::vector<QVariant> &values, const std::vector<int> &rows,
                   int begin, int end)
{
    switch (kind) {
    case SummaryKind::None:
        return {};
    case SummaryKind::Count:
        return QVariant(qlonglong(end - begin));
    case SummaryKind::Sum:
    case SummaryKind::Average: {
        double sum = 0;
        qlonglong isum = 0;
        bool integral = type == ValueType::Integer || type == ValueType::Boolean;
        qlonglong count = 0;
        for (int i = begin; i < end; ++i) {
            const auto d = toNumber(values[size_t(rows[size_t(i)])]);
            if (!d)
                continue;
            sum += *d;
            if (integral) {
                if (*d == std::floor(*d) && std::fabs(*d) < 9e15)
                    isum += qlonglong(*d);
                else
                    integral = false;
            }
            ++count;
        }
        if (kind == SummaryKind::Average)
            return count ? QVariant(sum / double(count)) : QVariant();
        return integral ? QVariant(isum) : QVariant(sum);
    }
    case SummaryKind::Min:
    case SummaryKind::Max: {
        QVariant best;
        for (int i = begin; i < end; ++i) {
            const QVariant &v = values[size_t(rows[size_t(i)])];
            if (isNullValue(v))
                continue;
            if (isNullValue(best)) {
                best = v;
                continue;
            }
            const int c = compareValues(v, best, type);
            if ((kind == SummaryKind::Min && c < 0) || (kind == SummaryKind::Max && c > 0))
                best = v;
        }
        return best;
    }
    }
    return {};
}

} // namespace tov::grid
