// Safe arrays: descriptor, element storage with ownership of BSTRs, interfaces and VARIANTs,
// locking, element access and copies.
#include "platform/com/ole2.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
// The descriptor is preceded by a small header that keeps the element type (FADF_HAVEVARTYPE).
struct ArrayHeader
{
    // The element type has to be stored here because fFeatures cannot tell types without a flag of
    // their own apart: VT_I4 and VT_R8 arrays both carry just FADF_HAVEVARTYPE.
    VARTYPE vt;
    // Three WORDs pad the header to 8 bytes, so the descriptor that follows it stays aligned for
    // its pointer member.
    WORD reserved[3];
};

// Steps back one header from the descriptor. This works only for descriptors laid out by
// SafeArrayCreate, and the result is also the start of the allocated block, which is the address
// that must go to free.
ArrayHeader* HeaderOf(SAFEARRAY* psa)
{
    return reinterpret_cast<ArrayHeader*>(psa) - 1;
}

// Size in bytes of one element, or 0 for a type that cannot be stored. SafeArrayCreate refuses a
// size of 0, so the other functions can rely on a known type in the header.
ULONG ElementSize(VARTYPE vt)
{
    switch (vt)
    {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
        return 8;
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN:
        return sizeof(void*);
    case VT_VARIANT:
        return sizeof(VARIANT);
    case VT_DECIMAL:
        return sizeof(DECIMAL);
    default:
        return 0;
    }
}

// The flag chosen here decides how ClearElements gives elements back, while CopyElement decides by
// the stored VARTYPE. A new owning type has to be added in both places, or its elements are copied
// one way and released another.
USHORT FeaturesFor(VARTYPE vt)
{
    switch (vt)
    {
    case VT_BSTR:
        return FADF_HAVEVARTYPE | FADF_BSTR;
    case VT_DISPATCH:
        return FADF_HAVEVARTYPE | FADF_DISPATCH;
    case VT_UNKNOWN:
        return FADF_HAVEVARTYPE | FADF_UNKNOWN;
    case VT_VARIANT:
        return FADF_HAVEVARTYPE | FADF_VARIANT;
    default:
        return FADF_HAVEVARTYPE;
    }
}

// Number of elements, or false when the product overflows.
bool ElementCount(const SAFEARRAY* psa, size_t& count)
{
    count = 1;
    for (USHORT i = 0; i < psa->cDims; ++i)
    {
        // The division tests for overflow before multiplying, and the test for zero keeps it from
        // dividing by zero. With bounds of 3 and 4 the count goes 1, 3, 12; an empty dimension
        // makes it 0.
        size_t n = psa->rgsabound[i].cElements;
        if (n != 0 && count > std::numeric_limits<size_t>::max() / n)
            return false;
        count *= n;
    }
    return true;
}

// Gives back what the elements own and leaves the element memory itself to the caller. Plain
// numeric types carry none of the tested flags and need no work. Slots are set to null after
// release, so a second pass would find nothing to release.
void ClearElements(SAFEARRAY* psa, size_t count)
{
    if (!psa->pvData)
        return;
    if (psa->fFeatures & FADF_BSTR)
    {
        auto* items = static_cast<BSTR*>(psa->pvData);
        for (size_t i = 0; i < count; ++i)
            SysFreeString(items[i]), items[i] = nullptr;
    }
    else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH))
    {
        auto* items = static_cast<IUnknown**>(psa->pvData);
        for (size_t i = 0; i < count; ++i)
            if (items[i])
                items[i]->Release(), items[i] = nullptr;
    }
    else if (psa->fFeatures & FADF_VARIANT)
    {
        auto* items = static_cast<VARIANT*>(psa->pvData);
        for (size_t i = 0; i < count; ++i)
            VariantClear(&items[i]);
    }
}

// Offset of an element; rgIndices[0] is the right-most dimension, which is also the first
// bound of the descriptor (the descriptor keeps the bounds in reverse order of creation).
HRESULT ElementOffset(SAFEARRAY* psa, const LONG* rgIndices, size_t& offset)
{
    size_t index = 0;
    size_t stride = 1;
    for (USHORT i = 0; i < psa->cDims; ++i)
    {
        const SAFEARRAYBOUND& b = psa->rgsabound[i];
        // The subtraction is done in 64 bits because an index and a lower bound of opposite sign
        // can differ by more than a LONG holds.
        int64_t rel = static_cast<int64_t>(rgIndices[i]) - b.lLbound;
        if (rel < 0 || rel >= static_cast<int64_t>(b.cElements))
            return DISP_E_BADINDEX;
        // Index 0 moves fastest. An array created with 2 elements on the left and 3 on the right
        // keeps its bounds as 3, 2; with lower bounds of 0, indices {1, 1} give 1 * 1 + 1 * 3 = 4,
        // which is byte 16 for 4-byte elements.
        index += static_cast<size_t>(rel) * stride;
        stride *= b.cElements;
    }
    offset = index * psa->cbElements;
    return S_OK;
}

// Copies one element with its ownership and gives back what dest held before. For strings,
// interfaces and VARIANTs dest must therefore already hold a valid or empty value, never
// uninitialised memory.
HRESULT CopyElement(VARTYPE vt, void* dest, const void* src)
{
    switch (vt)
    {
    case VT_BSTR:
    {
        // Copying by byte length keeps embedded null characters and odd lengths. The new string is
        // allocated before the old one is freed, so running out of memory leaves dest as it was.
        BSTR s = *static_cast<const BSTR*>(src);
        BSTR copy =
            s ? SysAllocStringByteLen(reinterpret_cast<LPCSTR>(s), SysStringByteLen(s)) : nullptr;
        if (s && !copy)
            return E_OUTOFMEMORY;
        BSTR* d = static_cast<BSTR*>(dest);
        SysFreeString(*d);
        *d = copy;
        return S_OK;
    }
    case VT_DISPATCH:
    case VT_UNKNOWN:
    {
        // The new reference is taken before the old one is dropped. If both slots hold the same
        // object, the opposite order could destroy it in between.
        IUnknown* p = *static_cast<IUnknown* const*>(src);
        if (p)
            p->AddRef();
        IUnknown** d = static_cast<IUnknown**>(dest);
        if (*d)
            (*d)->Release();
        *d = p;
        return S_OK;
    }
    case VT_VARIANT:
        return VariantCopy(static_cast<VARIANT*>(dest), static_cast<const VARIANT*>(src));
    default:
        std::memcpy(dest, src, ElementSize(vt));
        return S_OK;
    }
}
} // namespace

extern "C"
{
    WINAPI_EXPORT SAFEARRAY* STDAPICALLTYPE SafeArrayCreate(VARTYPE vt, UINT cDims,
                                                            SAFEARRAYBOUND* rgsabound)
    {
        // cDims is stored in a USHORT, hence the upper limit of 0xFFFF.
        ULONG size = ElementSize(vt);
        if (size == 0 || cDims == 0 || cDims > 0xFFFF || !rgsabound)
            return nullptr;
        // SAFEARRAY already contains room for one bound, so just cDims - 1 more are added. Header,
        // descriptor and bounds form one block, while the elements get a block of their own.
        size_t descriptor =
            sizeof(ArrayHeader) + sizeof(SAFEARRAY) + (cDims - 1) * sizeof(SAFEARRAYBOUND);
        auto* block = static_cast<unsigned char*>(std::calloc(1, descriptor));
        if (!block)
            return nullptr;
        auto* psa = reinterpret_cast<SAFEARRAY*>(block + sizeof(ArrayHeader));
        HeaderOf(psa)->vt = vt;
        psa->cDims = static_cast<USHORT>(cDims);
        psa->fFeatures = FeaturesFor(vt);
        psa->cbElements = size;
        // Bounds are stored in reverse: bounds given as {2, 3} are kept as {3, 2}. The functions
        // that take a dimension number and SafeArrayCopy undo this.
        for (UINT i = 0; i < cDims; ++i)
            psa->rgsabound[i] = rgsabound[cDims - 1 - i];
        size_t count = 0;
        // Refuses a count that overflows, a byte size that overflows and data above 2^40 bytes.
        // The checks run from left to right, so the final product is known to fit.
        if (!ElementCount(psa, count) || count > std::numeric_limits<size_t>::max() / size ||
            count * size > (size_t(1) << 40))
        {
            std::free(block);
            return nullptr;
        }
        // Zeroed memory makes each slot a null pointer or a VT_EMPTY variant, which CopyElement
        // and ClearElements rely on. An empty array still gets one element's worth of memory, so
        // pvData is not null.
        psa->pvData = std::calloc(count ? count : 1, size);
        if (!psa->pvData)
        {
            std::free(block);
            return nullptr;
        }
        return psa;
    }

    WINAPI_EXPORT SAFEARRAY* STDAPICALLTYPE SafeArrayCreateVector(VARTYPE vt, LONG lLbound,
                                                                  ULONG cElements)
    {
        SAFEARRAYBOUND bound{cElements, lLbound};
        return SafeArrayCreate(vt, 1, &bound);
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE SafeArrayDestroy(SAFEARRAY* psa)
    {
        if (!psa)
            return S_OK;
        // A locked array is left whole, because a caller may still be using the pointer from
        // SafeArrayAccessData.
        if (psa->cLocks > 0)
            return DISP_E_ARRAYISLOCKED;
        size_t count = 0;
        // The result needs no check here: SafeArrayCreate has already refused bounds whose product
        // overflows.
        ElementCount(psa, count);
        ClearElements(psa, count);
        std::free(psa->pvData);
        std::free(HeaderOf(psa));
        return S_OK;
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE SafeArrayLock(SAFEARRAY* psa)
    {
        if (!psa)
            return E_INVALIDARG;
        if (psa->cLocks == 0xFFFF)
            return E_UNEXPECTED;
        ++psa->cLocks;
        return S_OK;
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE SafeArrayUnlock(SAFEARRAY* psa)
    {
        if (!psa)
            return E_INVALIDARG;
        if (psa->cLocks == 0)
            return E_UNEXPECTED;
        --psa->cLocks;
        return S_OK;
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE SafeArrayAccessData(SAFEARRAY* psa, void** ppvData)
    {
        if (!psa || !ppvData)
            return E_INVALIDARG;
        // Each successful call takes one lock, which must be given back through
        // SafeArrayUnaccessData; until then SafeArrayDestroy refuses the array.
        HRESULT hr = SafeArrayLock(psa);
        if (FAILED(hr))
            return hr;
        *ppvData = psa->pvData;
        return S_OK;
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE SafeArrayUnaccessData(SAFEARRAY* psa)
    {
        return SafeArrayUnlock(psa);
    }

    WINAPI_EXPORT UINT STDAPICALLTYPE SafeArrayGetDim(SAFEARRAY* psa)
    {
        return psa ? psa->cDims : 0;
    }

    WINAPI_EXPORT UINT STDAPICALLTYPE SafeArrayGetElemsize(SAFEARRAY* psa)
    {
        return psa ? psa->cbElements : 0;
    }

    // nDim counts from 1 for the left-most dimension.
    WINAPI_EXPORT HRESULT STDAPICALLTYPE SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim,
                                                            LONG* plLbound)
    {
        if (!psa || !plLbound)
            return E_INVALIDARG;
        if (nDim == 0 || nDim > psa->cDims)
            return DISP_E_BADINDEX;
        *plLbound = psa->rgsabound[psa->cDims - nDim].lLbound;
        return S_OK;
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim,
                                                            LONG* plUbound)
    {
        if (!psa || !plUbound)
            return E_INVALIDARG;
        if (nDim == 0 || nDim > psa->cDims)
            return DISP_E_BADINDEX;
        // Dimension 1 is the last stored bound. The upper bound is lower bound + count - 1, so 5
        // elements from 1 end at 5, and an empty dimension from 0 reports -1.
        const SAFEARRAYBOUND& b = psa->rgsabound[psa->cDims - nDim];
        *plUbound = static_cast<LONG>(static_cast<int64_t>(b.lLbound) + b.cElements - 1);
        return S_OK;
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt)
    {
        if (!psa || !pvt)
            return E_INVALIDARG;
        if (!(psa->fFeatures & FADF_HAVEVARTYPE))
            return E_INVALIDARG;
        *pvt = HeaderOf(psa)->vt;
        return S_OK;
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices,
                                                             void* pv)
    {
        if (!psa || !rgIndices || !pv)
            return E_INVALIDARG;
        size_t offset = 0;
        HRESULT hr = ElementOffset(psa, rgIndices, offset);
        if (FAILED(hr))
            return hr;
        VARTYPE vt = HeaderOf(psa)->vt;
        // The destination is uninitialised memory: start it empty before copying into it.
        if (vt == VT_VARIANT)
            VariantInit(static_cast<VARIANT*>(pv));
        else if (vt == VT_BSTR || vt == VT_DISPATCH || vt == VT_UNKNOWN)
            *static_cast<void**>(pv) = nullptr;
        return CopyElement(vt, pv, static_cast<unsigned char*>(psa->pvData) + offset);
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices,
                                                             void* pv)
    {
        // A null pv is not refused yet, since for string and interface arrays it is a valid value
        // that empties the slot.
        if (!psa || !rgIndices)
            return E_INVALIDARG;
        size_t offset = 0;
        HRESULT hr = ElementOffset(psa, rgIndices, offset);
        if (FAILED(hr))
            return hr;
        VARTYPE vt = HeaderOf(psa)->vt;
        void* slot = static_cast<unsigned char*>(psa->pvData) + offset;
        // For BSTR and interface arrays pv is the string or pointer itself, not its address.
        if (vt == VT_BSTR || vt == VT_DISPATCH || vt == VT_UNKNOWN)
            return CopyElement(vt, slot, &pv);
        if (!pv)
            return E_INVALIDARG;
        return CopyElement(vt, slot, pv);
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut)
    {
        if (!ppsaOut)
            return E_INVALIDARG;
        *ppsaOut = nullptr;
        if (!psa)
            return S_OK;
        VARTYPE vt = HeaderOf(psa)->vt;
        SAFEARRAYBOUND bounds[64];
        if (psa->cDims > 64)
            return E_INVALIDARG;
        // Turns the stored bounds back into creation order, because SafeArrayCreate reverses them
        // again. Passing them on unchanged would swap the dimensions of the copy.
        for (USHORT i = 0; i < psa->cDims; ++i)
            bounds[i] = psa->rgsabound[psa->cDims - 1 - i];
        SAFEARRAY* copy = SafeArrayCreate(vt, psa->cDims, bounds);
        if (!copy)
            return E_OUTOFMEMORY;
        size_t count = 0;
        ElementCount(psa, count);
        for (size_t i = 0; i < count; ++i)
        {
            // The copy has the same bounds and element size, so one flat walk over the elements
            // serves any number of dimensions.
            size_t offset = i * psa->cbElements;
            HRESULT hr = CopyElement(vt, static_cast<unsigned char*>(copy->pvData) + offset,
                                     static_cast<unsigned char*>(psa->pvData) + offset);
            if (FAILED(hr))
            {
                // Slots not reached yet are still zero, so destroying the half-filled copy
                // releases just the elements already copied.
                SafeArrayDestroy(copy);
                return hr;
            }
        }
        *ppsaOut = copy;
        return S_OK;
    }
}
