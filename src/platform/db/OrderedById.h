#pragma once
// Items kept in the order they were added and found by the id of the row they belong to, at
// most one item per id. A dataset's pending changes live here: every edit, delete and status
// question looks its row's change up, so a scan of the list would make mass edits quadratic.
// Row ids are small and dense (counted from 1 at each open), so the index is a vector of slots
// by id. A removed item is only forgotten by the index and skipped; the list is closed up when
// the forgotten items outnumber the others, or when it is read in order.
#include <QtGlobal>
#include <algorithm>
#include <vector>

namespace tov::db::detail {

template <class T> class OrderedById
{
public:
    T *find(quint32 id)
    {
        const quint32 slot = id < slots_.size() ? slots_[id] : 0;
        return slot ? &items_[slot - 1] : nullptr;
    }
    const T *find(quint32 id) const { return const_cast<OrderedById *>(this)->find(id); }

    // Adds an item for a row that has none.
    void append(T item)
    {
        const quint32 id = item.id;
        if (id >= slots_.size())
            slots_.resize(std::max<size_t>(size_t(id) + 1, slots_.size() * 2), 0);
        items_.push_back(std::move(item));
        slots_[id] = quint32(items_.size());
        ++live_;
    }

    void remove(quint32 id)
    {
        if (!find(id))
            return;
        slots_[id] = 0;
        --live_;
        if (items_.size() > 64 && items_.size() - live_ > live_)
            closeUp();
    }

    // The items in the order they were added.
    const std::vector<T> &inOrder()
    {
        if (items_.size() != live_)
            closeUp();
        return items_;
    }

    size_t size() const { return live_; }
    bool empty() const { return live_ == 0; }
    void clear()
    {
        items_.clear();
        slots_.clear();
        live_ = 0;
    }

private:
    bool isLive(size_t i) const { return slots_[items_[i].id] == i + 1; }
    void closeUp()
    {
        size_t to = 0;
        for (size_t i = 0; i < items_.size(); ++i) {
            if (!isLive(i))
                continue;
            if (to != i)
                items_[to] = std::move(items_[i]);
            slots_[items_[to].id] = quint32(to + 1);
            ++to;
        }
        items_.resize(to);
    }

    std::vector<T> items_;
    std::vector<quint32> slots_; // per row id: its item's place + 1, 0 for none
    size_t live_ = 0;
};

} // namespace tov::db::detail
