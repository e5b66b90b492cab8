// COlePropertyPage: a property page of a control (dialog template id, caption string id) with
// its IPropertyPage face, for the property frame. CDataExchange and DDP_PostProcessing carry its
// data exchange.
#pragma once

#include "platform/com/ole2.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/OleControlInterfaces.h"
#include "platform/mfc/OleObjectRoot.h"

#include <vector>

class COlePropertyPage;

// One data exchange of a page: loading its fields from the objects (m_bSaveAndValidate FALSE)
// or saving them to the objects (TRUE).
class CDataExchange
{
public:
    CDataExchange(COlePropertyPage* page, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pPage(page)
    {
    }
    BOOL m_bSaveAndValidate;
    COlePropertyPage* m_pPage;
};

// Ends a page's exchange: on saving, the page is clean afterwards.
void DDP_PostProcessing(CDataExchange* pDX);

class COlePropertyPage : public OleObjectRoot
{
public:
    // The page's dialog template and the string resource of its caption (the tab's title).
    COlePropertyPage(UINT idDlg, UINT idCaption);
    ~COlePropertyPage() override;

    virtual void DoDataExchange(CDataExchange* pDX);
    virtual HRESULT GetClassID(LPCLSID pclsid);

    // The objects the page edits (their IDispatch), as the frame gave them.
    LPDISPATCH* GetObjectArray(ULONG* pnObjects);
    void SetModifiedFlag(BOOL bModified = TRUE);
    BOOL IsModified() const { return m_bModified; }
    UINT GetDialogID() const { return m_idDlg; }
    UINT GetCaptionID() const { return m_idCaption; }
    HWND GetSafeHwnd() const { return m_hWnd; }
    CString GetCaption() const;

    void* GetInterface(REFIID iid) override;

private:
    class XPropertyPage;
    friend class XPropertyPage;
    XPropertyPage* m_pPage;
    UINT m_idDlg;
    UINT m_idCaption;
    HWND m_hWnd = nullptr;
    BOOL m_bModified = FALSE;
    IPropertyPageSite* m_pSite = nullptr;
    std::vector<LPDISPATCH> m_objects;
};
