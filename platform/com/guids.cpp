// The interface identifiers of the COM and automation interfaces the platform declares.
#include "platform/com/ole2.h"

// Gives the null GUID and the interface identifiers their one definition, so that a caller passing
// an identifier and an object comparing it see the same bytes. The headers included above matter:
// their extern declarations give these const objects external linkage, which C++ otherwise denies
// a const at namespace scope.
extern "C"
{
    const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// Only the first field varies: 0x00020400 becomes {00020400-0000-0000-C000-000000000046}.
#define QUILLARET_OLE_IID(name, l) const IID name = {l, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}
    QUILLARET_OLE_IID(IID_IUnknown, 0x00000000);
    QUILLARET_OLE_IID(IID_IClassFactory, 0x00000001);
    QUILLARET_OLE_IID(IID_IStorage, 0x0000000B);
    QUILLARET_OLE_IID(IID_IStream, 0x0000000C);
    QUILLARET_OLE_IID(IID_IEnumSTATSTG, 0x0000000D);
    QUILLARET_OLE_IID(IID_IPersistStream, 0x00000109);
    QUILLARET_OLE_IID(IID_IPersistStorage, 0x0000010A);
    QUILLARET_OLE_IID(IID_IPersist, 0x0000010C);
    QUILLARET_OLE_IID(IID_IDispatch, 0x00020400);
    QUILLARET_OLE_IID(IID_ITypeInfo, 0x00020401);
    QUILLARET_OLE_IID(IID_ITypeLib, 0x00020402);
    QUILLARET_OLE_IID(IID_ITypeComp, 0x00020403);
    QUILLARET_OLE_IID(IID_IEnumVARIANT, 0x00020404);
#undef QUILLARET_OLE_IID

    // This identifier and those after it lack the shared C000...46 tail, so they are spelled out
    // in full.
    const IID IID_ISequentialStream = {
        0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
    const IID IID_IPersistStreamInit = {
        0x7FD52380, 0x4E07, 0x101B, {0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13}};
    const IID IID_IErrorInfo = {
        0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
    const IID IID_ICreateErrorInfo = {
        0x22F03340, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
    const IID IID_ISupportErrorInfo = {
        0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
}
