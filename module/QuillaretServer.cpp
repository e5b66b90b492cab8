// The module's COM server exports: self-registration of the type library and both classes,
// the class objects and the unload answer; and the control factory's registry entries.
#include "control/CQuillaretCtrl.h"
#include "control/QuillaretIds.h"
#include "module/QuillaretResources.h"
#include "platform/mfc/COleObjectFactory.h"
#include "platform/mfc/OleRegistration.h"

namespace
{
HINSTANCE ModuleInstance()
{
    return AfxModuleOfAddress(reinterpret_cast<const void*>(&ModuleInstance));
}
} // namespace

BOOL CQuillaretCtrl::CQuillaretCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    if (bRegister)
        return AfxOleRegisterControlClass(GetModule(), CLSID_Quillaret, QUILLARET_CTRL_PROGID,
                                          IDS_QUILLARET, IDB_QUILLARET, afxRegApartmentThreading,
                                          kQuillaretMiscStatus, LIBID_QUILLARETLib,
                                          kQuillaretLibMajor, kQuillaretLibMinor);
    return AfxOleUnregisterClass(CLSID_Quillaret, QUILLARET_CTRL_PROGID);
}

// The platform keeps one module state per process: there is no state to select here.
extern "C" WINAPI_EXPORT HRESULT DllRegisterServer()
{
    if (!AfxOleRegisterTypeLib(ModuleInstance(), LIBID_QUILLARETLib))
        return SELFREG_E_TYPELIB;
    if (!COleObjectFactory::UpdateRegistryAll(TRUE))
        return SELFREG_E_CLASS;
    return S_OK;
}

extern "C" WINAPI_EXPORT HRESULT DllUnregisterServer()
{
    if (!AfxOleUnregisterTypeLib(LIBID_QUILLARETLib, kQuillaretLibMajor, kQuillaretLibMinor))
        return SELFREG_E_TYPELIB;
    if (!COleObjectFactory::UpdateRegistryAll(FALSE))
        return SELFREG_E_CLASS;
    return S_OK;
}

extern "C" WINAPI_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    return AfxDllGetClassObject(rclsid, riid, ppv);
}

extern "C" WINAPI_EXPORT HRESULT DllCanUnloadNow()
{
    return AfxDllCanUnloadNow();
}
