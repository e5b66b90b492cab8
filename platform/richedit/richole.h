// The rich edit control's OLE callback interface, which its host implements to give the control
// storage for embedded objects and to take part in clipboard, drag and context-menu decisions.
#pragma once

#include "platform/com/objidl.h"
#include "platform/richedit/richedit.h"

// Interfaces the callback passes through without the control using them here.
struct IOleObject;
struct IDataObject;
struct IOleInPlaceFrame;
struct IOleInPlaceUIWindow;
struct tagOIFI;
typedef IOleObject* LPOLEOBJECT;
typedef IDataObject* LPDATAOBJECT;
typedef IOleInPlaceFrame* LPOLEINPLACEFRAME;
typedef IOleInPlaceUIWindow* LPOLEINPLACEUIWINDOW;
typedef tagOIFI* LPOLEINPLACEFRAMEINFO;
#ifndef QUILLARET_CLIPFORMAT_DEFINED
#define QUILLARET_CLIPFORMAT_DEFINED
typedef WORD CLIPFORMAT;
#endif

// Why the control asks for data (QueryAcceptData, GetClipboardData).
#define RECO_PASTE 0x00000000
#define RECO_DROP 0x00000001
#define RECO_COPY 0x00000002
#define RECO_CUT 0x00000003
#define RECO_DRAG 0x00000004

extern "C" WINAPI_EXPORT const IID IID_IRichEditOleCallback; // {00020D03-0000-0000-C000-000000000046}

struct IRichEditOleCallback : public IUnknown
{
    // A new storage for an object the control is about to insert (stream-in, paste).
    virtual HRESULT STDMETHODCALLTYPE GetNewStorage(IStorage** lplpstg) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetInPlaceContext(LPOLEINPLACEFRAME* lplpFrame,
                                                        LPOLEINPLACEUIWINDOW* lplpDoc,
                                                        LPOLEINPLACEFRAMEINFO lpFrameInfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE ShowContainerUI(BOOL fShow) = 0;
    // Asked before an object is inserted at cp; a failure leaves the object out.
    virtual HRESULT STDMETHODCALLTYPE QueryInsertObject(CLSID* lpclsid, IStorage* lpstg, LONG cp) = 0;
    // Told when an object is deleted from the document.
    virtual HRESULT STDMETHODCALLTYPE DeleteObject(LPOLEOBJECT lpoleobj) = 0;
    // Asked on paste and drop; a failure refuses the data.
    virtual HRESULT STDMETHODCALLTYPE QueryAcceptData(LPDATAOBJECT lpdataobj, CLIPFORMAT* lpcfFormat,
                                                      DWORD reco, BOOL fReally, HGLOBAL hMetaPict) = 0;
    virtual HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL fEnterMode) = 0;
    // Asked on copy and cut; E_NOTIMPL lets the control build the clipboard data itself.
    virtual HRESULT STDMETHODCALLTYPE GetClipboardData(CHARRANGE* lpchrg, DWORD reco,
                                                       LPDATAOBJECT* lplpdataobj) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDragDropEffect(BOOL fDrag, DWORD grfKeyState,
                                                        LPDWORD pdwEffect) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetContextMenu(WORD seltype, LPOLEOBJECT lpoleobj,
                                                     CHARRANGE* lpchrg, HMENU* lphmenu) = 0;
};
typedef IRichEditOleCallback* LPRICHEDITOLECALLBACK;
