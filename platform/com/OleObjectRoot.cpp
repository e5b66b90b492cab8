// Reference counting, interface lookup and the module-wide lock count of framework objects.
#include "platform/com/OleObjectRoot.h"

#include <atomic>

namespace
{
std::atomic<LONG> g_lockCount{0};
}

namespace platform
{
void LockObjects()
{
    ++g_lockCount;
}

void UnlockObjects()
{
    --g_lockCount;
}

LONG ObjectLockCount()
{
    return g_lockCount.load();
}
} // namespace platform

OleObjectRoot::OleObjectRoot()
{
    platform::LockObjects();
}

OleObjectRoot::~OleObjectRoot()
{
    platform::UnlockObjects();
}

ULONG OleObjectRoot::ExternalAddRef()
{
    return ++m_dwRef;
}

ULONG OleObjectRoot::ExternalRelease()
{
    if (m_dwRef == 0)
        return 0; // a release too many must not delete twice
    ULONG left = --m_dwRef;
    if (left == 0)
        OnFinalRelease();
    return left;
}

HRESULT OleObjectRoot::ExternalQueryInterface(REFIID iid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = GetInterface(iid);
    if (!*ppv)
        return E_NOINTERFACE;
    ExternalAddRef();
    return S_OK;
}

void OleObjectRoot::OnFinalRelease()
{
    delete this;
}
