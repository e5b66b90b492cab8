// A method row whose parameter list does not fit its handler must not compile. Compiled by the
// parameter-list tests only (not built): as it is, and with each kind of mismatch.
#include "platform/mfc/DispatchTable.h"

struct CProbe : OleObjectRoot
{
    void* GetInterface(REFIID) override { return nullptr; }
    LONG Add(LONG a, short b) { return a + b; }
    void Open(LPCTSTR name) {}
};

#if defined(MISMATCH_TYPE)
DispMember row = DispMethod<&CProbe::Add>(1, "Add", VT_I4, {{"a", VT_I4}, {"b", VT_BSTR}});
#elif defined(MISMATCH_TOO_FEW)
DispMember row = DispMethod<&CProbe::Add>(1, "Add", VT_I4, {{"a", VT_I4}});
#elif defined(MISMATCH_TOO_MANY)
DispMember row =
    DispMethod<&CProbe::Open>(2, "Open", VT_EMPTY, {{"name", VT_BSTR}, {"mode", VT_I4}});
#elif defined(MISMATCH_NONE_GIVEN)
DispMember row = DispMethod<&CProbe::Open>(2, "Open", VT_EMPTY);
#else
DispMember rows[] = {DispMethod<&CProbe::Add>(1, "Add", VT_I4, {{"a", VT_I4}, {"b", VT_I2}}),
                     DispMethod<&CProbe::Open>(2, "Open", VT_EMPTY, {{"name", VT_BSTR}})};
#endif
