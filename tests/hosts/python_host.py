"""A host in Python: ctypes loads libquillaret.so twice in one process, registers it, gets the
control's class object, creates and releases a control through the class factory's table of
functions, and unloads the module. Usage: python3 python_host.py <path of libquillaret.so>"""
import _ctypes
import ctypes
import os
import shutil
import sys
import tempfile

HRESULT = ctypes.c_int32
S_OK, S_FALSE = 0, 1


class GUID(ctypes.Structure):
    _fields_ = [("Data1", ctypes.c_uint32), ("Data2", ctypes.c_uint16),
                ("Data3", ctypes.c_uint16), ("Data4", ctypes.c_uint8 * 8)]


def guid(d1, d2, d3, *d4):
    return GUID(d1, d2, d3, (ctypes.c_uint8 * 8)(*d4))


CLSID_QUILLARET = guid(0x05642D53, 0x224E, 0x42A6, 0xAD, 0xCF, 0x78, 0xA1, 0x1B, 0x5A, 0x64, 0xFD)
IID_ICLASSFACTORY = guid(0x00000001, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46)
IID_IDISPATCH = guid(0x00020400, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46)

# IClassFactory's table: QueryInterface, AddRef, Release, CreateInstance, LockServer.
RELEASE = ctypes.CFUNCTYPE(ctypes.c_uint32, ctypes.c_void_p)
CREATE_INSTANCE = ctypes.CFUNCTYPE(HRESULT, ctypes.c_void_p, ctypes.c_void_p,
                                   ctypes.POINTER(GUID), ctypes.POINTER(ctypes.c_void_p))


def method(interface, index, prototype):
    table = ctypes.cast(interface, ctypes.POINTER(ctypes.POINTER(ctypes.c_void_p))).contents
    return prototype(table[index])


def check(round_, what, ok):
    if not ok:
        sys.exit(f"python_host: round {round_}: {what}")


def one_round(path, round_):
    module = ctypes.CDLL(path)
    for name in ("DllRegisterServer", "DllUnregisterServer", "DllCanUnloadNow"):
        getattr(module, name).restype = HRESULT
    module.DllGetClassObject.restype = HRESULT
    module.DllGetClassObject.argtypes = [ctypes.POINTER(GUID), ctypes.POINTER(GUID),
                                         ctypes.POINTER(ctypes.c_void_p)]

    check(round_, "DllRegisterServer failed", module.DllRegisterServer() == S_OK)
    factory = ctypes.c_void_p()
    check(round_, "DllGetClassObject failed",
          module.DllGetClassObject(ctypes.byref(CLSID_QUILLARET), ctypes.byref(IID_ICLASSFACTORY),
                                   ctypes.byref(factory)) == S_OK and factory.value)
    control = ctypes.c_void_p()
    hr = method(factory, 3, CREATE_INSTANCE)(factory, None, ctypes.byref(IID_IDISPATCH),
                                             ctypes.byref(control))
    check(round_, f"CreateInstance failed ({hr & 0xFFFFFFFF:#010x})", hr == S_OK and control.value)
    check(round_, "DllCanUnloadNow allows unloading while a control lives",
          module.DllCanUnloadNow() == S_FALSE)
    check(round_, "the control lives on after its last Release",
          method(control, 2, RELEASE)(control) == 0)
    method(factory, 2, RELEASE)(factory)
    check(round_, "DllCanUnloadNow refuses after everything was released",
          module.DllCanUnloadNow() == S_OK)
    check(round_, "DllUnregisterServer failed", module.DllUnregisterServer() == S_OK)
    _ctypes.dlclose(module._handle)
    with open("/proc/self/maps", encoding="utf-8", errors="replace") as maps:
        check(round_, "the module stayed loaded after dlclose",
              os.path.realpath(path) not in maps.read())


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: python_host.py <path of libquillaret.so>")
    root = tempfile.mkdtemp(prefix="quillaret-python-host-")
    os.environ["QUILLARET_ROOT"] = root
    try:
        for round_ in (1, 2):
            one_round(sys.argv[1], round_)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print("python_host: the module was loaded, driven and unloaded twice")


main()
