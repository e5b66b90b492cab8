// The property frame: pages created, sited, shown through the desktop, applied.
#include "platform/ole/PropertyFrame.h"

#include "platform/com/ComObject.h"

#include "platform/user/Desktop.h"
#include "platform/user/MessageBox.h"
#include "platform/user/winuser.h"
#include "platform/win/codepage.h"

#include <string>
#include <vector>

namespace
{
// Runs a property dialog in one blocking call. Each page object is created, given the shared site
// and the objects, and activated inside a popup window made without the visible style; the tabs
// and buttons are then described in a request for the desktop. The answer that comes back decides
// whether dirty pages are applied. Teardown undoes the setup of each page in reverse, and the site
// and the popup go last because the pages use both.
const char kFrameClass[] = "QuillaretPropertyFrame";

} // namespace

template <> struct platform::InterfaceIds<IPropertyPageSite>
{
    static constexpr const IID* ids[] = {&IID_IPropertyPageSite};
};

namespace
{
class PageSite final : public platform::ComObject<PageSite, IPropertyPageSite>
{
public:
    explicit PageSite(LCID lcid) : m_lcid(lcid) {}
    // Status changes need no record here, because each page is asked whether it is dirty once the
    // dialog has been answered.
    HRESULT STDMETHODCALLTYPE OnStatusChange(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetLocaleID(LCID* pLocaleID) override
    {
        if (!pLocaleID)
            return E_POINTER;
        *pLocaleID = m_lcid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPageContainer(IUnknown** ppUnk) override
    {
        if (ppUnk)
            *ppUnk = nullptr;
        return E_NOTIMPL;
    }
    // S_FALSE tells the page that the site did not handle the keystroke.
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(tagMSG*) override { return S_FALSE; }

private:
    LCID m_lcid;
};

std::string Narrow(LPCOLESTR text)
{
    return text ? platform::FromUtf16(std::u16string_view(text), CP_ACP) : std::string();
}

HWND CreateFrameWindow(HWND owner, UINT x, UINT y)
{
    WNDCLASSA wc{};
    // The class is registered by the first frame only; later calls find it and go straight to
    // creating the window.
    if (!GetClassInfoA(nullptr, kFrameClass, &wc))
    {
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = kFrameClass;
        RegisterClassA(&wc);
    }
    return CreateWindowExA(0, kFrameClass, "", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                           static_cast<int>(x), static_cast<int>(y), 400, 300, owner, nullptr,
                           nullptr, nullptr);
}
} // namespace

extern "C" HRESULT STDAPICALLTYPE OleCreatePropertyFrame(HWND hwndOwner, UINT x, UINT y,
                                                         LPCOLESTR lpszCaption, ULONG cObjects,
                                                         IUnknown** ppUnk, ULONG cPages,
                                                         const CLSID* pPageClsID, LCID lcid,
                                                         DWORD, LPVOID)
{
    // A null array is an error only when its count is not zero, so a frame with no pages still
    // shows its buttons.
    if ((cObjects && !ppUnk) || (cPages && !pPageClsID))
        return E_POINTER;
    auto* site = new PageSite(lcid);
    std::vector<IPropertyPage*> pages;
    platform::DialogRequest request;
    request.owner = hwndOwner;
    request.caption = Narrow(lpszCaption) + " Properties";
    request.dialog = CreateFrameWindow(hwndOwner, x, y);
    RECT pageRect = {6, 24, 394, 260};
    for (ULONG i = 0; i < cPages; ++i)
    {
        IPropertyPage* page = nullptr;
        if (FAILED(CoCreateInstance(pPageClsID[i], nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IPropertyPage, reinterpret_cast<void**>(&page))))
            continue;
        page->SetPageSite(site);
        page->SetObjects(cObjects, ppUnk);
        PROPPAGEINFO info{};
        info.cb = sizeof(info);
        std::string title;
        // The page allocates these strings and the caller must free them. If the call fails, the
        // title stays empty and the tab is still added.
        if (SUCCEEDED(page->GetPageInfo(&info)))
        {
            title = Narrow(info.pszTitle);
            CoTaskMemFree(info.pszTitle);
            CoTaskMemFree(info.pszDocString);
            CoTaskMemFree(info.pszHelpFile);
        }
        if (request.dialog)
            page->Activate(request.dialog, &pageRect, TRUE);
        platform::DialogControl tab;
        tab.className = "SysTabControl32";
        tab.text = title;
        // The id is the index in pPageClsID, not the tab position: if the second of three pages
        // cannot be created, the tabs get ids 0 and 2.
        tab.id = static_cast<int>(i);
        request.controls.push_back(tab);
        pages.push_back(page);
    }
    const struct
    {
        const char* text;
        int id;
    } buttons[] = {{"OK", IDOK}, {"Cancel", IDCANCEL}, {"Apply", ID_PROPERTYFRAME_APPLY}};
    for (const auto& b : buttons)
    {
        platform::DialogControl button;
        button.className = "Button";
        button.text = b.text;
        button.id = b.id;
        request.controls.push_back(button);
    }

    int answer = platform::CurrentDesktop().Dialog(request);
    for (IPropertyPage* page : pages)
    {
        // The test is for S_OK exactly, since a clean page answers S_FALSE, which SUCCEEDED would
        // also accept.
        if ((answer == IDOK || answer == ID_PROPERTYFRAME_APPLY) && page->IsPageDirty() == S_OK)
            page->Apply();
        page->Deactivate();
        page->SetObjects(0, nullptr);
        page->SetPageSite(nullptr);
        page->Release();
    }
    site->Release();
    // The handle may outlive its window, for example when the owner was destroyed during the
    // dialog.
    if (request.dialog && IsWindow(request.dialog))
        DestroyWindow(request.dialog);
    return S_OK;
}
