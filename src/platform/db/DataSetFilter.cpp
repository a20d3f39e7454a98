#include "platform/db/DataSetPrivate.h"
#include "platform/db/FilterParser.h"
#include "platform/text/SqlLike.h"

namespace tov::db {

bool DataSet::accepts(const Row &row)
{
    if (!filtered_ || (!filter_ && !filterCallback_))
        return true;
    struct Probe {
        DataSet &ds;
        const Row *old;
        ~Probe() { ds.probe_ = old; }
    } guard{*this, probe_};
    probe_ = &row;
    if (filter_) {
        std::function<bool(const FilterNode &)> eval = [&](const FilterNode &n) -> bool {
            auto value = [&](const FilterNode::Operand &o) { return o.isField ? rowValue(row, o.field) : o.literal; };
            switch (n.kind) {
            case FilterNode::And: return eval(*n.a) && eval(*n.b);
            case FilterNode::Or: return eval(*n.a) || eval(*n.b);
            case FilterNode::Not: return !eval(*n.a);
            case FilterNode::IsNull: return isNullValue(value(n.left)) != n.negate;
            case FilterNode::Like: {
                const QVariant l = value(n.left), r = value(n.right);
                if (isNullValue(l) || isNullValue(r))
                    return false;
                return tov::text::turkishLike(l.toString(), r.toString()) != n.negate;
            }
            case FilterNode::Compare: {
                const QVariant l = value(n.left), r = value(n.right);
                if (isNullValue(l) || isNullValue(r))
                    return false;
                const int c = compareValues(l, r);
                switch (n.op) {
                case FilterNode::Eq: return c == 0;
                case FilterNode::Ne: return c != 0;
                case FilterNode::Lt: return c < 0;
                case FilterNode::Gt: return c > 0;
                case FilterNode::Le: return c <= 0;
                case FilterNode::Ge: return c >= 0;
                }
            }
            }
            return false;
        };
        if (!eval(*filter_))
            return false;
    }
    return !filterCallback_ || filterCallback_(*this);
}

// ====================================================================== filter

// Builds the view afresh from the first row, as a scroll: the cursor's events fire around it.
void DataSet::rebuildView()
{
    scroll(
        [&] {
            beginReset();
            resetView(true);
            endReset();
            return true;
        },
        false);
}

void DataSet::setFilterText(const QString &filter)
{
    std::shared_ptr<FilterNode> node;
    if (!filter.trimmed().isEmpty()) {
        FilterParser parser(filter);
        node = parser.parse<FilterNode>();
        if (isActive())
            node->bind(*this);
    }
    if (isActive())
        checkBrowseMode();
    filterText_ = filter;
    filter_ = node;
    if (isActive() && filtered_)
        rebuildView();
}

void DataSet::setFiltered(bool on)
{
    if (on == filtered_)
        return;
    if (isActive())
        checkBrowseMode();
    filtered_ = on;
    if (isActive())
        rebuildView();
}

void DataSet::setFilterCallback(std::function<bool(DataSet &)> accept)
{
    if (isActive())
        checkBrowseMode();
    filterCallback_ = std::move(accept);
    if (isActive() && filtered_)
        rebuildView();
}

} // namespace tov::db
