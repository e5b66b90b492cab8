// COlePropertyPage: its IPropertyPage (site, objects, page window, apply) and data exchange.
#include "platform/mfc/COlePropertyPage.h"

#include "platform/user/winuser.h"

#include <cstring>

namespace
{
// Copies a text into COM task memory, which the receiver frees with CoTaskMemFree. A
// four-character caption takes five OLECHARs, the last being the terminator. Returns null when the
// allocation fails; the temporary BSTR is freed either way.
LPOLESTR CoTaskText(const CString& text)
{
    BSTR wide = text.AllocSysString();
    UINT n = SysStringLen(wide);
    auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((n + 1) * sizeof(OLECHAR)));
    if (out)
    {
        std::memcpy(out, wide, n * sizeof(OLECHAR));
        out[n] = 0;
    }
    SysFreeString(wide);
    return out;
}
} // namespace

// Does nothing while fields are being loaded, or when the exchange belongs to a window that is not
// a COlePropertyPage.
void DDP_PostProcessing(CDataExchange* pDX)
{
    if (!pDX || !pDX->m_bSaveAndValidate)
        return;
    if (auto* page = dynamic_cast<COlePropertyPage*>(pDX->m_pDlgWnd))
        page->SetModifiedFlag(FALSE);
}

// The IPropertyPage face the frame talks to. It keeps no state beyond the back pointer: site,
// objects, window and modified flag live in the page, which creates this object in its constructor
// and deletes it in its destructor.
class COlePropertyPage::XPropertyPage final : public NestedInterface<IPropertyPage>
{
public:
    explicit XPropertyPage(COlePropertyPage* p) : NestedInterface(p), m_p(p) {}
    HRESULT STDMETHODCALLTYPE SetPageSite(IPropertyPageSite* pPageSite) override
    {
        // The new site is referenced before the old one is released, so setting the same site
        // again cannot drop its last reference. Null just clears the site.
        if (pPageSite)
            pPageSite->AddRef();
        if (m_p->m_pSite)
            m_p->m_pSite->Release();
        m_p->m_pSite = pPageSite;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Activate(HWND hWndParent, LPCRECT pRect, BOOL) override
    {
        if (!pRect)
            return E_POINTER;
        // A page that already has a window is left where it is; Move changes its place.
        if (m_p->m_hWnd)
            return S_OK;
        // The page's own template when the module has one, else an empty dialog: either way
        // a child of the frame at the page's place, its fields loaded.
        BOOL made = FALSE;
        if (AfxFindDialogTemplate(m_p->m_idDlg))
        {
            made = m_p->Create(m_p->m_idDlg, CWnd::FromHandle(hWndParent));
            if (made)
            {
                // A template may describe a popup with a caption. Those styles are swapped for
                // WS_CHILD before the window is moved, so that pRect is taken relative to the
                // frame.
                m_p->ModifyStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_CHILD);
                m_p->MoveWindow(pRect);
            }
        }
        else
        {
            // CreateEx wants a width and height, not edges: left 10 and right 260 give a width of
            // 250.
            made = m_p->CreateEx(0, "#32770", m_p->GetCaption(), WS_CHILD, pRect->left, pRect->top,
                                 pRect->right - pRect->left, pRect->bottom - pRect->top,
                                 hWndParent, nullptr);
            if (made)
                m_p->UpdateData(FALSE);
        }
        return made ? S_OK : E_FAIL;
    }
    // Only the window goes; the site and the objects stay, so the page can be activated again.
    HRESULT STDMETHODCALLTYPE Deactivate() override
    {
        if (m_p->m_hWnd && ::IsWindow(m_p->m_hWnd))
            m_p->DestroyWindow();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPageInfo(PROPPAGEINFO* pPageInfo) override
    {
        if (!pPageInfo)
            return E_POINTER;
        pPageInfo->cb = sizeof(PROPPAGEINFO);
        pPageInfo->pszTitle = CoTaskText(m_p->GetCaption());
        // A fixed size, not measured from the dialog template.
        pPageInfo->size.cx = 250;
        pPageInfo->size.cy = 150;
        pPageInfo->pszDocString = nullptr;
        pPageInfo->pszHelpFile = nullptr;
        pPageInfo->dwHelpContext = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetObjects(ULONG cObjects, IUnknown** ppUnk) override
    {
        // The previous objects are released first, so each call replaces the whole set, and a
        // count of 0 empties it.
        for (LPDISPATCH d : m_p->m_objects)
            d->Release();
        m_p->m_objects.clear();
        for (ULONG i = 0; ppUnk && i < cObjects; ++i)
        {
            LPDISPATCH d = nullptr;
            // QueryInterface's reference is kept in m_objects until the next SetObjects or the
            // destructor. Null entries and objects without IDispatch are skipped, so the array can
            // be shorter than cObjects.
            if (ppUnk[i] &&
                SUCCEEDED(ppUnk[i]->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))))
                m_p->m_objects.push_back(d);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Show(UINT nCmdShow) override
    {
        if (m_p->m_hWnd)
            ::ShowWindow(m_p->m_hWnd, static_cast<int>(nCmdShow));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Move(LPCRECT pRect) override
    {
        if (!pRect)
            return E_POINTER;
        if (m_p->m_hWnd)
            m_p->MoveWindow(pRect);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsPageDirty() override { return m_p->m_bModified ? S_OK : S_FALSE; }
    HRESULT STDMETHODCALLTYPE Apply() override
    {
        // Runs the page's exchange in the saving direction. A derived DoDataExchange has to end
        // with DDP_PostProcessing, directly or through the base version, or the page stays dirty
        // after a save.
        CDataExchange save(m_p, TRUE);
        m_p->DoDataExchange(&save);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Help(LPCOLESTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(tagMSG*) override { return S_FALSE; }
    COlePropertyPage* m_p;
};

COlePropertyPage::COlePropertyPage(UINT idDlg, UINT idCaption)
    : CDialog(idDlg), m_pPage(new XPropertyPage(this)), m_idDlg(idDlg), m_idCaption(idCaption)
{
}

void COlePropertyPage::OnFinalRelease()
{
    // The window is destroyed while the object is still complete, so messages sent during
    // destruction reach the derived class's overrides. From the destructor they would reach only
    // base versions.
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
    delete this;
}

COlePropertyPage::~COlePropertyPage()
{
    for (LPDISPATCH d : m_objects)
        d->Release();
    if (m_pSite)
        m_pSite->Release();
    delete m_pPage;
}

void COlePropertyPage::DoDataExchange(CDataExchange* pDX)
{
    DDP_PostProcessing(pDX);
}

// The default has no class identifier to give: it stores GUID_NULL and fails, so a page class that
// has one overrides this.
HRESULT COlePropertyPage::GetClassID(LPCLSID pclsid)
{
    if (pclsid)
        *pclsid = GUID_NULL;
    return E_NOTIMPL;
}

// The array and its pointers still belong to the page: no references are added, and the next
// SetObjects invalidates them. An empty page returns null with a count of 0.
LPDISPATCH* COlePropertyPage::GetObjectArray(ULONG* pnObjects)
{
    if (pnObjects)
        *pnObjects = static_cast<ULONG>(m_objects.size());
    return m_objects.empty() ? nullptr : m_objects.data();
}

void COlePropertyPage::SetModifiedFlag(BOOL bModified)
{
    // The flag is stored before the site is told, so a site that responds by calling IsPageDirty
    // reads the new value. The site is notified for FALSE as well as TRUE.
    m_bModified = bModified;
    if (m_pSite)
        m_pSite->OnStatusChange(PROPPAGESTATUS_DIRTY);
}

CString COlePropertyPage::GetCaption() const
{
    CString caption;
    caption.LoadString(m_idCaption);
    return caption;
}

// Both identifiers yield the same pointer, as COM identity requires for IUnknown. No reference is
// added here.
void* COlePropertyPage::GetInterface(REFIID iid)
{
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPropertyPage))
        return static_cast<IPropertyPage*>(m_pPage);
    return nullptr;
}
