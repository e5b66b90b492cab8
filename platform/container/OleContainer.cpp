// OleContainer: the host window, control creation by ProgID and the message pump.
#include "platform/container/OleContainer.h"

#include "platform/ole/StandardFont.h"
#include "platform/user/wingdi.h"
#include "platform/user/winuser.h"

#include <algorithm>

namespace
{
// Hosts embedded controls in a top-level window, creates their sites and pumps the thread's
// messages. A ProgID is resolved to a CLSID, a site is created and, if asked, activated, and only
// a site that got through all of this joins m_sites. The container holds one reference to each
// listed site and gives it up in DestroyControl, which the destructor also uses.
const char kWindowClass[] = "QuillaretContainer";

LRESULT CALLBACK ContainerWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void RegisterContainerClass()
{
    WNDCLASSA wc{};
    // A second container finds the class already registered and leaves it alone.
    if (GetClassInfoA(nullptr, kWindowClass, &wc))
        return;
    wc.lpfnWndProc = ContainerWndProc;
    wc.lpszClassName = kWindowClass;
    RegisterClassA(&wc);
}
} // namespace

OleContainer::OleContainer(int width, int height)
{
    RegisterContainerClass();
    m_hWnd = CreateWindowExA(0, kWindowClass, "Container",
                             WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width,
                             height, nullptr, nullptr, nullptr, nullptr);
}

OleContainer::~OleContainer()
{
    while (!m_sites.empty())
        DestroyControl(m_sites.back());
    if (m_hWnd && IsWindow(m_hWnd))
        DestroyWindow(m_hWnd);
    if (m_pAmbientFont)
        m_pAmbientFont->Release();
}

IDispatch* OleContainer::GetAmbientFont()
{
    if (!m_pAmbientFont)
    {
        FONTDESC desc = {sizeof(FONTDESC), const_cast<LPOLESTR>(u"굴림"), {}, FW_NORMAL,
                         HANGUL_CHARSET, FALSE, FALSE, FALSE};
        desc.cySize.int64 = 9 * 10000; // 9 points
        OleCreateFontIndirect(&desc, IID_IFontDisp, reinterpret_cast<void**>(&m_pAmbientFont));
    }
    return m_pAmbientFont;
}

ControlSite* OleContainer::CreateControl(const char16_t* progId, const RECT& rc, HRESULT* phr,
                                         Activation activation, InitFrom from, IPropertyBag* bag,
                                         IStream* stream)
{
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(progId, &clsid);
    if (FAILED(hr))
    {
        if (phr)
            *phr = hr;
        return nullptr;
    }
    return CreateControl(clsid, rc, phr, activation, from, bag, stream);
}

ControlSite* OleContainer::CreateControl(REFCLSID clsid, const RECT& rc, HRESULT* phr,
                                         Activation activation, InitFrom from, IPropertyBag* bag,
                                         IStream* stream)
{
    auto* site = new ControlSite(this, rc);
    HRESULT hr = site->Create(clsid, from, bag, stream);
    if (SUCCEEDED(hr) && activation != Activation::None)
        hr = activation == Activation::UI ? site->UIActivate() : site->Activate();
    if (FAILED(hr))
    {
        // The site is not in m_sites yet, so DestroyControl would return without touching it.
        // Release gives up the reference the site was constructed with.
        site->Destroy();
        site->Release();
        if (phr)
            *phr = hr;
        return nullptr;
    }
    m_sites.push_back(site);
    if (phr)
        *phr = hr;
    return site;
}

void OleContainer::DestroyControl(ControlSite* site)
{
    auto it = std::find(m_sites.begin(), m_sites.end(), site);
    if (it == m_sites.end())
        return;
    // Unlisting comes before Destroy, so a nested call for the same site returns at the search
    // above.
    m_sites.erase(it);
    if (m_pActiveSite == site)
        m_pActiveSite = nullptr;
    site->Destroy();
    site->Release();
}

int OleContainer::PumpMessages()
{
    int count = 0;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        ++count;
        // WM_QUIT is counted but not dispatched, and later messages stay queued: two messages
        // followed by WM_QUIT return 3.
        if (msg.message == WM_QUIT)
            break;
        // Looked up again for every message, since dispatching the previous one may have changed
        // the active site.
        ControlSite* active = m_pActiveSite;
        IOleInPlaceActiveObject* object = active ? active->GetActiveObject() : nullptr;
        HWND control = active ? active->GetControlWindow() : nullptr;
        // Only messages for the control's window or its descendants are offered to it; S_OK means
        // it consumed the message, and dispatching it too would handle it twice.
        bool forControl = control && (msg.hwnd == control || IsChild(control, msg.hwnd));
        if (forControl && object && object->TranslateAccelerator(&msg) == S_OK)
            continue; // the control took it in its pre-translation
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return count;
}
