// Entries sorted by the text positions they start at (runs, paragraph formats, objects, lines),
// kept in a gap buffer. An edit shifts the positions of every entry after it; that shift is
// kept as one pending step for the entries from an index on and applied only as far as the
// next edit elsewhere needs, so an edit costs what lies between it and the edit before.
#pragma once

#include "platform/richedit/SplitVector.h"
#include "platform/win/wintypes.h"

#include <array>
#include <tuple>
#include <utility>
#include <vector>

namespace richedit
{
// Keys are the LONG members of T that are positions (lines have two: first character and top).
template <class T, auto... Keys>
class StepVector
{
public:
    static constexpr size_t kKeys = sizeof...(Keys);
    using Delta = std::array<LONG, kKeys>;

    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }

    // Entry i with its positions up to date.
    T Get(size_t i) const
    {
        T item = m_items[i];
        if (i >= m_stepFrom)
            Add(item, m_step, 1);
        return item;
    }
    // Key K of entry i.
    template <size_t K = 0>
    LONG Key(size_t i) const
    {
        const LONG raw = m_items[i].*std::get<K>(std::tuple(Keys...));
        return i >= m_stepFrom ? raw + m_step[K] : raw;
    }
    // The entry's other fields; its positions are not to be read from here.
    const T& Raw(size_t i) const { return m_items[i]; }
    T& Raw(size_t i) { return m_items[i]; }
    void Set(size_t i, T item)
    {
        if (i >= m_stepFrom)
            Add(item, m_step, -1);
        m_items[i] = std::move(item);
    }

    // The first entry whose key K is greater than pos (size() when none).
    template <size_t K = 0>
    size_t UpperBound(LONG pos) const
    {
        size_t lo = 0;
        size_t hi = size();
        while (lo < hi)
        {
            const size_t mid = lo + (hi - lo) / 2;
            if (Key<K>(mid) <= pos)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }
    // The first entry whose key K is pos or more.
    template <size_t K = 0>
    size_t LowerBound(LONG pos) const
    {
        return UpperBound<K>(pos - 1);
    }

    void Assign(std::vector<T> items)
    {
        m_items.Assign(std::move(items));
        m_stepFrom = m_items.size();
        m_step = {};
    }
    void Clear() { Assign({}); }

    // Inserts entries (with their true positions) at index at.
    void Insert(size_t at, const T* items, size_t n)
    {
        if (n == 0)
            return;
        MoveStepTo(at);
        m_items.Insert(at, items, n);
        m_stepFrom += n;
    }
    void Insert(size_t at, T item) { Insert(at, &item, 1); }
    void Erase(size_t at, size_t n)
    {
        if (n == 0)
            return;
        MoveStepTo(at + n);
        m_items.Erase(at, n);
        m_stepFrom = at;
    }
    // Adds delta to the positions of entries from index from to the end.
    void Shift(size_t from, const Delta& delta)
    {
        MoveStepTo(from);
        for (size_t k = 0; k < kKeys; ++k)
            m_step[k] += delta[k];
    }

private:
    static void Add(T& item, const Delta& delta, LONG sign)
    {
        size_t k = 0;
        ((item.*Keys += sign * delta[k++]), ...);
    }

    // Makes the step start at index i: the entries between the old start and i take the step
    // (or give it back) one by one.
    void MoveStepTo(size_t i)
    {
        if (i > m_items.size())
            i = m_items.size();
        bool zero = true;
        for (LONG d : m_step)
            zero = zero && d == 0;
        if (zero)
        {
            m_stepFrom = i;
            return;
        }
        for (; m_stepFrom < i; ++m_stepFrom)
            Add(m_items[m_stepFrom], m_step, 1);
        for (; m_stepFrom > i; --m_stepFrom)
            Add(m_items[m_stepFrom - 1], m_step, -1);
    }

    SplitVector<T, std::vector<T>> m_items;
    size_t m_stepFrom = 0; // entries from here on have m_step still to add
    Delta m_step{};
};
} // namespace richedit
