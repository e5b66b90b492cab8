// COlePropertyPage: a property page of a control, a dialog (template id, caption string id) with
// its IPropertyPage face for the property frame; DDP_PostProcessing ends its data exchange.
#pragma once

#include "platform/com/ole2.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"
#include "platform/com/OleControlInterfaces.h"
#include "platform/com/OleObjectRoot.h"

#include <vector>

// Ends a page's exchange: on saving, the page is clean afterwards.
WINAPI_EXPORT void DDP_PostProcessing(CDataExchange* pDX);

class WINAPI_EXPORT COlePropertyPage : public CDialog, public OleObjectRoot
{
public:
    // The page's dialog template and the string resource of its caption (the tab's title).
    COlePropertyPage(UINT idDlg, UINT idCaption);
    ~COlePropertyPage() override;

    void DoDataExchange(CDataExchange* pDX) override;
    virtual HRESULT GetClassID(LPCLSID pclsid);

    // The objects the page edits (their IDispatch), as the frame gave them.
    LPDISPATCH* GetObjectArray(ULONG* pnObjects);
    void SetModifiedFlag(BOOL bModified = TRUE);
    BOOL IsModified() const { return m_bModified; }
    UINT GetDialogID() const { return m_idDlg; }
    UINT GetCaptionID() const { return m_idCaption; }
    CString GetCaption() const;

    void* GetInterface(REFIID iid) override;

protected:
    void OnFinalRelease() override;

private:
    class XPropertyPage;
    friend class XPropertyPage;
    XPropertyPage* m_pPage;
    UINT m_idDlg;
    UINT m_idCaption;
    BOOL m_bModified = FALSE;
    IPropertyPageSite* m_pSite = nullptr;
    std::vector<LPDISPATCH> m_objects;
};
