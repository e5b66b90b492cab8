// CQuillaretPropPage: the control's one property page, an empty "General" tab (dialog 200).
#pragma once

#include "platform/mfc/COleObjectFactory.h"
#include "platform/mfc/COlePropertyPage.h"

class CQuillaretPropPage : public COlePropertyPage
{
public:
    CQuillaretPropPage();

    DECLARE_OLECREATE_EX(CQuillaretPropPage)

protected:
    // No fields: only the framework's post-processing.
    void DoDataExchange(CDataExchange* pDX) override;
};
