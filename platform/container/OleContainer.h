// OleContainer: a host for controls. It owns a top-level window of the window system, creates
// controls by ProgID through the registry, sites and activates them, and pumps messages
// through the active control's pre-translation.
#pragma once

#include "platform/container/ControlSite.h"

#include <memory>
#include <vector>

class WINAPI_EXPORT OleContainer
{
public:
    // A visible top-level window with the given client size.
    explicit OleContainer(int width = 640, int height = 480);
    ~OleContainer();
    OleContainer(const OleContainer&) = delete;
    OleContainer& operator=(const OleContainer&) = delete;

    HWND GetWindow() const { return m_hWnd; }

    // ProgID -> CLSID (CLSIDFromProgID) -> CoGetClassObject -> IClassFactory -> the control,
    // sited at rc and given its properties; in-place activated when `activate` says so. Null
    // with *phr set on failure (nothing is left behind).
    enum class Activation
    {
        None,
        InPlace,
        UI,
    };
    ControlSite* CreateControl(const char16_t* progId, const RECT& rc, HRESULT* phr,
                               Activation activation = Activation::InPlace,
                               InitFrom from = InitFrom::New, IPropertyBag* bag = nullptr,
                               IStream* stream = nullptr);
    ControlSite* CreateControl(REFCLSID clsid, const RECT& rc, HRESULT* phr,
                               Activation activation = Activation::InPlace,
                               InitFrom from = InitFrom::New, IPropertyBag* bag = nullptr,
                               IStream* stream = nullptr);
    // Deactivates, closes and releases the control and forgets the site.
    void DestroyControl(ControlSite* site);
    const std::vector<ControlSite*>& Sites() const { return m_sites; }

    // Processes every queued message: a message for the UI-active control's windows goes first
    // to its IOleInPlaceActiveObject::TranslateAccelerator (which runs the control's
    // pre-translation); what it does not take is translated and dispatched. Returns the number
    // of messages processed.
    int PumpMessages();

    void SetActiveSite(ControlSite* site) { m_pActiveSite = site; }
    ControlSite* GetActiveSite() const { return m_pActiveSite; }

    LCID m_lcid = 0x0412; // Korean
    BOOL m_bUserMode = TRUE;
    // The ambient font the sites hand out ("굴림", 9 points, as a Korean desktop has it).
    IDispatch* GetAmbientFont();

private:
    IDispatch* m_pAmbientFont = nullptr;
    HWND m_hWnd = nullptr;
    std::vector<ControlSite*> m_sites;
    ControlSite* m_pActiveSite = nullptr;
};
