// CDocEditOleCallback: the editor's IRichEditOleCallback, which gives every embedded object its
// own sub-storage inside one temporary compound file.
#pragma once

#include "platform/richedit/richole.h"

class CDocEditOleCallback : public IRichEditOleCallback
{
public:
    // Creates the temporary root compound file; throws COleException* with the status when
    // that fails.
    CDocEditOleCallback();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // Sub-storage n is "REOLEStorage<n>", counted from 1; throws COleException* on failure.
    HRESULT STDMETHODCALLTYPE GetNewStorage(IStorage** lplpstg) override;
    HRESULT STDMETHODCALLTYPE GetInPlaceContext(LPOLEINPLACEFRAME* lplpFrame,
                                                LPOLEINPLACEUIWINDOW* lplpDoc,
                                                LPOLEINPLACEFRAMEINFO lpFrameInfo) override;
    HRESULT STDMETHODCALLTYPE ShowContainerUI(BOOL fShow) override;
    HRESULT STDMETHODCALLTYPE QueryInsertObject(CLSID* lpclsid, IStorage* lpstg, LONG cp) override;
    HRESULT STDMETHODCALLTYPE DeleteObject(LPOLEOBJECT lpoleobj) override;
    HRESULT STDMETHODCALLTYPE QueryAcceptData(LPDATAOBJECT lpdataobj, CLIPFORMAT* lpcfFormat,
                                              DWORD reco, BOOL fReally, HGLOBAL hMetaPict) override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL fEnterMode) override;
    HRESULT STDMETHODCALLTYPE GetClipboardData(CHARRANGE* lpchrg, DWORD reco,
                                               LPDATAOBJECT* lplpdataobj) override;
    HRESULT STDMETHODCALLTYPE GetDragDropEffect(BOOL fDrag, DWORD grfKeyState,
                                                LPDWORD pdwEffect) override;
    HRESULT STDMETHODCALLTYPE GetContextMenu(WORD seltype, LPOLEOBJECT lpoleobj, CHARRANGE* lpchrg,
                                             HMENU* lphmenu) override;

    // Removes every sub-storage handed out, in order, commits and releases the root.
    virtual ~CDocEditOleCallback();

    int m_nStorages;
    IStorage* m_pRootStorage;
    ULONG m_nRefs;
};
