// The module's COM server exports: self-registration of the type library and both classes,
// the class objects and the unload answer; and the control factory's registry entries.
#include "control/CQuillaretCtrl.h"
#include "control/QuillaretIds.h"
#include "module/QuillaretResources.h"
#include "platform/com/RegistryBatch.h"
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

namespace
{
// The registry's reason when the batch's entries could not be written (it names the file and
// the system's reason on stderr and in the event log), so that the caller's message has a text.
HRESULT Written(platform::RegistryBatch& batch, HRESULT hr)
{
    LSTATUS written = batch.Commit();
    return SUCCEEDED(hr) && written != ERROR_SUCCESS ? HRESULT_FROM_WIN32(written) : hr;
}
} // namespace

// The platform keeps one module state per process: there is no state to select here. Each
// call is one registry batch: the registry is written once, at its end, and not at all when
// nothing changes.
extern "C" WINAPI_EXPORT HRESULT DllRegisterServer()
{
    platform::RegistryBatch batch;
    if (!AfxOleRegisterTypeLib(ModuleInstance(), LIBID_QUILLARETLib))
        return Written(batch, SELFREG_E_TYPELIB);
    if (!COleObjectFactory::UpdateRegistryAll(TRUE))
        return Written(batch, SELFREG_E_CLASS);
    return Written(batch, S_OK);
}

extern "C" WINAPI_EXPORT HRESULT DllUnregisterServer()
{
    platform::RegistryBatch batch;
    if (!AfxOleUnregisterTypeLib(LIBID_QUILLARETLib, kQuillaretLibMajor, kQuillaretLibMinor))
        return Written(batch, SELFREG_E_TYPELIB);
    if (!COleObjectFactory::UpdateRegistryAll(FALSE))
        return Written(batch, SELFREG_E_CLASS);
    return Written(batch, S_OK);
}

extern "C" WINAPI_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    return AfxDllGetClassObject(rclsid, riid, ppv);
}

extern "C" WINAPI_EXPORT HRESULT DllCanUnloadNow()
{
    return AfxDllCanUnloadNow();
}
