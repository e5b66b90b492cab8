// COM and OLE initialisation, counted per thread, with a hook that lets tests make it fail.
#include "platform/com/ole2.h"
#include "platform/com/ComShared.h"

#include <atomic>

namespace
{
struct ThreadState
{
    int comCount = 0;
    DWORD model = 0; // COINIT_APARTMENTTHREADED or COINIT_MULTITHREADED while comCount > 0
    int oleCount = 0;
};
thread_local ThreadState t_state;
std::atomic<HRESULT> g_initFailure{S_OK};

bool IsApartment(DWORD coInit)
{
    return (coInit & COINIT_APARTMENTTHREADED) != 0;
}
} // namespace

namespace platform
{
void SetComInitializeFailure(HRESULT hr)
{
    g_initFailure = hr;
}

bool ComInitializedOnThread()
{
    return t_state.comCount > 0;
}
} // namespace platform

extern "C"
{
    WINAPI_EXPORT HRESULT STDAPICALLTYPE CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit)
    {
        if (pvReserved)
            return E_INVALIDARG;
        if (FAILED(g_initFailure.load()))
            return g_initFailure.load();
        DWORD model = IsApartment(dwCoInit) ? COINIT_APARTMENTTHREADED : COINIT_MULTITHREADED;
        if (t_state.comCount > 0)
        {
            if (t_state.model != model)
                return RPC_E_CHANGED_MODE;
            ++t_state.comCount;
            return S_FALSE;
        }
        t_state.comCount = 1;
        t_state.model = model;
        return S_OK;
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE CoInitialize(LPVOID pvReserved)
    {
        return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
    }

    // An unmatched call does nothing.
    WINAPI_EXPORT void STDAPICALLTYPE CoUninitialize(void)
    {
        if (t_state.comCount > 0)
            --t_state.comCount;
    }

    // OLE needs a single-threaded apartment; each successful call needs its OleUninitialize.
    WINAPI_EXPORT HRESULT STDAPICALLTYPE OleInitialize(LPVOID pvReserved)
    {
        HRESULT hr = CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED);
        if (FAILED(hr))
            return hr;
        ++t_state.oleCount;
        return hr;
    }

    WINAPI_EXPORT void STDAPICALLTYPE OleUninitialize(void)
    {
        if (t_state.oleCount == 0)
            return;
        --t_state.oleCount;
        CoUninitialize();
    }
}
