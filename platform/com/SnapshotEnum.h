// The one enumerator behind COM's IEnumXXX interfaces: a snapshot of items, handed out in order
// by Next, with Skip, Reset and Clone (a clone keeps the position).
#pragma once

#include "platform/com/ComObject.h"

#include <algorithm>
#include <vector>

namespace platform
{
// What an enumeration differs in, as a policy:
//   using Out = ...;                        // the element type of Next's array
//   static void Hold(const Item&);          // when the snapshot takes an item
//   static void Drop(const Item&);          // when the snapshot lets it go
//   static void HandOut(const Item&, Out*); // one element for the caller (who then owns it)
//   static constexpr HRESULT kInvalidPointer; // the answer to a missing array or out pointer
//   static constexpr bool kCountNeedsFetched; // Next of more than one needs pceltFetched
template <typename Interface, typename Item, typename Policy>
class SnapshotEnum final : public ComObject<SnapshotEnum<Interface, Item, Policy>, Interface>
{
public:
    using Out = typename Policy::Out;

    explicit SnapshotEnum(std::vector<Item> items) : m_items(std::move(items))
    {
        for (const Item& item : m_items)
            Policy::Hold(item);
    }
    ~SnapshotEnum()
    {
        for (const Item& item : m_items)
            Policy::Drop(item);
    }

    HRESULT STDMETHODCALLTYPE Next(ULONG count, Out* out, ULONG* pcFetched) override
    {
        if (!out || (Policy::kCountNeedsFetched && !pcFetched && count != 1))
            return Policy::kInvalidPointer;
        ULONG n = 0;
        for (; n < count && m_pos < m_items.size(); ++n)
            Policy::HandOut(m_items[m_pos++], &out[n]);
        if (pcFetched)
            *pcFetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override
    {
        size_t left = m_items.size() - m_pos;
        m_pos += std::min<size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override
    {
        m_pos = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(Interface** ppEnum) override
    {
        if (!ppEnum)
            return Policy::kInvalidPointer;
        auto* copy = new SnapshotEnum(m_items);
        copy->m_pos = m_pos;
        *ppEnum = copy;
        return S_OK;
    }

private:
    std::vector<Item> m_items;
    size_t m_pos = 0;
};
} // namespace platform
