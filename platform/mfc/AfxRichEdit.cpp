// AfxInitRichEdit2 and AfxInitRichEdit: the class library's way to make the rich edit class ready.
#include "platform/mfc/CRichEditCtrl.h"

#include "platform/richedit/RichEditWindow.h"

BOOL AfxInitRichEdit2()
{
    return richedit::RegisterRichEditClass() ? TRUE : FALSE;
}

BOOL AfxInitRichEdit()
{
    return AfxInitRichEdit2();
}
