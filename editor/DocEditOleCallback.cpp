// CDocEditOleCallback: storage for the editor's embedded objects.
#include "editor/DocEditOleCallback.h"

#include "platform/mfc/COleException.h"

#include <string>

// The interface id that richole.h declares: {00020D03-0000-0000-C000-000000000046}. Weak, so that
// a definition in the platform library takes its place once there is one.
extern "C" __attribute__((weak))
const IID IID_IRichEditOleCallback = {0x00020D03, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace
{
// STGM_TRANSACTED | STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE (0x11012).
constexpr DWORD kStorageMode =
    STGM_TRANSACTED | STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
// Pins the combined flags at compile time: 0x10000 + 0x1000 + 0x10 + 0x2 gives 0x11012, so a
// platform header with other flag values stops the build.
static_assert(kStorageMode == 0x11012);

// Builds the element name for one storage number, for example 3 gives u"REOLEStorage3". The text
// is plain ASCII, so copying it char by char into UTF-16 is exact. GetNewStorage and the
// destructor must both take their names from here, or the destructor would miss elements.
std::u16string SubStorageName(int number)
{
    std::string narrow = "REOLEStorage" + std::to_string(number);
    return std::u16string(narrow.begin(), narrow.end());
}
} // namespace

// The reference count starts at 0, so whoever creates the object must take the first reference
// with AddRef; only a Release that brings the count back to 0 deletes it.
CDocEditOleCallback::CDocEditOleCallback() : m_nStorages(0), m_pRootStorage(nullptr), m_nRefs(0)
{
    // No name: a temporary compound file that the system names and deletes on release.
    HRESULT hr = StgCreateDocfile(nullptr, kStorageMode, 0, &m_pRootStorage);
    if (FAILED(hr) || m_pRootStorage == nullptr)
    {
        // A success status with a null storage also counts as a failure. E_FAIL stands in there,
        // because hr itself would then report success.
        AfxThrowOleException(FAILED(hr) ? hr : E_FAIL);
    }
}

CDocEditOleCallback::~CDocEditOleCallback()
{
    if (m_pRootStorage == nullptr)
    {
        return;
    }
    // Walks the numbers 1 to m_nStorages. GetNewStorage counts before it creates, so a number may
    // have no element behind it; the result of DestroyElement is therefore not looked at.
    for (int n = 1; n <= m_nStorages; ++n)
    {
        m_pRootStorage->DestroyElement(SubStorageName(n).c_str());
    }
    // The root is opened in transacted mode, so the removals take effect only with this commit,
    // which has to come before the release.
    m_pRootStorage->Commit(STGC_DEFAULT);
    m_pRootStorage->Release();
    m_pRootStorage = nullptr;
}

HRESULT STDMETHODCALLTYPE CDocEditOleCallback::QueryInterface(REFIID riid, void** ppvObject)
{
    if (ppvObject == nullptr)
    {
        return E_POINTER;
    }
    *ppvObject = nullptr;
    // Both interfaces are answered with the same pointer, which keeps the COM identity of the
    // object. For other ids the caller's pointer stays null.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IRichEditOleCallback))
    {
        *ppvObject = static_cast<IRichEditOleCallback*>(this);
        // The pointer handed out carries its own reference, which the caller gives back with
        // Release.
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CDocEditOleCallback::AddRef()
{
    return ++m_nRefs;
}

ULONG STDMETHODCALLTYPE CDocEditOleCallback::Release()
{
    // The count is a plain integer without interlocked access, so AddRef and Release have to be
    // called from one thread.
    if (--m_nRefs == 0)
    {
        delete this;
        // The members are gone after the delete, so the result is a literal 0 and not m_nRefs.
        return 0;
    }
    return m_nRefs;
}

HRESULT STDMETHODCALLTYPE CDocEditOleCallback::GetNewStorage(IStorage** lplpstg)
{
    // Counting up first makes the names start at 1 and uses up a number even when the creation
    // fails. No name is given twice, which matters because STGM_CREATE replaces an element of the
    // same name.
    ++m_nStorages;
    std::u16string name = SubStorageName(m_nStorages);
    HRESULT hr = m_pRootStorage->CreateStorage(name.c_str(), kStorageMode, 0, 0, lplpstg);
    if (FAILED(hr))
    {
        AfxThrowOleException(hr);
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CDocEditOleCallback::GetInPlaceContext(LPOLEINPLACEFRAME*,
                                                                 LPOLEINPLACEUIWINDOW*,
                                                                 LPOLEINPLACEFRAMEINFO)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CDocEditOleCallback::ShowContainerUI(BOOL)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CDocEditOleCallback::QueryInsertObject(CLSID*, IStorage*, LONG)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CDocEditOleCallback::DeleteObject(LPOLEOBJECT)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CDocEditOleCallback::QueryAcceptData(LPDATAOBJECT, CLIPFORMAT*, DWORD,
                                                               BOOL, HGLOBAL)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CDocEditOleCallback::ContextSensitiveHelp(BOOL)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CDocEditOleCallback::GetClipboardData(CHARRANGE*, DWORD, LPDATAOBJECT*)
{
    // The rich edit builds the clipboard object itself.
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CDocEditOleCallback::GetDragDropEffect(BOOL, DWORD, LPDWORD)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CDocEditOleCallback::GetContextMenu(WORD, LPOLEOBJECT, CHARRANGE*, HMENU*)
{
    return S_OK;
}
