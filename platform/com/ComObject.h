// Reference counting and QueryInterface for the platform's own COM objects: derive from
// ComObject<Concrete, Interface...>; the object starts with one reference and deletes itself
// (as Concrete) when the last one is released.
#pragma once

#include "platform/com/ole2.h"

#include <atomic>

namespace platform
{
// The identifiers an interface answers QueryInterface for: its own and its bases' (below
// IUnknown, which every object answers with its first interface).
template <typename I> struct InterfaceIds;
template <> struct InterfaceIds<IStream>
{
    static constexpr const IID* ids[] = {&IID_IStream, &IID_ISequentialStream};
};
template <> struct InterfaceIds<IStorage>
{
    static constexpr const IID* ids[] = {&IID_IStorage};
};
template <> struct InterfaceIds<IEnumSTATSTG>
{
    static constexpr const IID* ids[] = {&IID_IEnumSTATSTG};
};
template <> struct InterfaceIds<IErrorInfo>
{
    static constexpr const IID* ids[] = {&IID_IErrorInfo};
};
template <> struct InterfaceIds<ICreateErrorInfo>
{
    static constexpr const IID* ids[] = {&IID_ICreateErrorInfo};
};
template <> struct InterfaceIds<IClassFactory>
{
    static constexpr const IID* ids[] = {&IID_IClassFactory};
};
template <> struct InterfaceIds<IDispatch>
{
    static constexpr const IID* ids[] = {&IID_IDispatch};
};
template <> struct InterfaceIds<ITypeLib>
{
    static constexpr const IID* ids[] = {&IID_ITypeLib};
};

template <typename Concrete, typename First, typename... Rest>
class ComObject : public First, public Rest...
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown)
            *ppv = static_cast<First*>(this);
        else
            Find<First, Rest...>(riid, ppv);
        if (!*ppv)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ULONG refs = --m_refs;
        if (refs == 0)
            delete static_cast<Concrete*>(this);
        return refs;
    }

protected:
    ComObject() = default;
    ~ComObject() = default;

private:
    template <typename I, typename... More> void Find(REFIID riid, void** ppv)
    {
        for (const IID* id : InterfaceIds<I>::ids)
            if (riid == *id)
            {
                *ppv = static_cast<I*>(this);
                return;
            }
        if constexpr (sizeof...(More) > 0)
            Find<More...>(riid, ppv);
    }

    std::atomic<ULONG> m_refs{1};
};
} // namespace platform
