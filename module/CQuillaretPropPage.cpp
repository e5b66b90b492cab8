// The property page and its class factory with its registration.
#include "module/CQuillaretPropPage.h"

#include "control/QuillaretIds.h"
#include "module/QuillaretResources.h"
#include "platform/mfc/OleRegistration.h"

// Supplies the property page's identity, its class factory and its registry entries. The static
// factory ties the class identifier and program identifier to the function that creates the page,
// and UpdateRegistry adds or removes the registration under that same identifier.
const GUID CQuillaretPropPage::guid = CLSID_QuillaretPropPage;
CQuillaretPropPage::CQuillaretPropPageFactory
    CQuillaretPropPage::factory(CLSID_QuillaretPropPage, &AfxCreateObject<CQuillaretPropPage>,
                                FALSE, QUILLARET_PAGE_PROGID);

HRESULT CQuillaretPropPage::GetClassID(LPCLSID pclsid)
{
    if (pclsid == nullptr)
        return E_POINTER;
    *pclsid = CLSID_QuillaretPropPage;
    return S_OK;
}

BOOL CQuillaretPropPage::CQuillaretPropPageFactory::UpdateRegistry(BOOL bRegister)
{
    // The flag selects the direction: TRUE registers the page with its name string, FALSE removes
    // the class.
    if (bRegister)
        return AfxOleRegisterPropertyPageClass(GetModule(), CLSID_QuillaretPropPage,
                                               IDS_QUILLARET_PPG);
    return AfxOleUnregisterClass(CLSID_QuillaretPropPage, nullptr);
}

CQuillaretPropPage::CQuillaretPropPage()
    : COlePropertyPage(IDD_PROPPAGE_QUILLARET, IDS_QUILLARET_PPG_CAPTION)
{
}

void CQuillaretPropPage::DoDataExchange(CDataExchange* pDX)
{
    // Without fields to transfer, the exchange has nothing else to do.
    DDP_PostProcessing(pDX);
}
