// The stock Font object: a stored font (name, size, bold, italic, underline, strikethrough,
// weight, character set) with its own IFontDisp dispatch interface, told to its owner on change.
#pragma once

#include "platform/com/ole2.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/DispatchTable.h"
#include "platform/com/OleControlInterfaces.h"
#include "platform/com/OleObjectRoot.h"

class WINAPI_EXPORT CStockFont : public OleObjectRoot
{
public:
    // The font a control starts with: "MS Sans Serif", 8 points, normal weight.
    CStockFont();

    // Called after every change made through the dispatch interface or SetFrom.
    void SetChangeNotify(void (*notify)(void* context), void* context);

    // Points as a currency value (points x 10000), as IFont keeps them.
    double GetSizePoints() const { return static_cast<double>(m_cySize.int64) / 10000.0; }
    void SetSizePoints(double points);
    // Takes every property of another font object (through its dispatch interface).
    HRESULT SetFromDispatch(IDispatch* font);
    void CopyFrom(const CStockFont& other);
    bool IsEqual(const CStockFont& other) const;

    IFontDisp* GetFontDispatch() { return &m_xFontDisp; }
    void* GetInterface(REFIID iid) override;
    static const DispatchTable* ClassDispatchMap();

    CString m_strName;
    CY m_cySize{};
    BOOL m_bItalic = FALSE;
    BOOL m_bUnderline = FALSE;
    BOOL m_bStrikethrough = FALSE;
    short m_sWeight = 400;
    short m_sCharset = 0;

    BOOL GetBold() { return m_sWeight >= 600 ? TRUE : FALSE; }
    void SetBold(BOOL bold);
    short GetWeight() { return m_sWeight; }
    void SetWeight(short weight);
    void OnChanged();

private:
    class XFontDisp : public NestedInterface<IFontDisp>
    {
    public:
        using NestedInterface::NestedInterface;
        HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override;
        HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
        HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames,
                                                LCID lcid, DISPID* rgDispId) override;
        HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                         DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                         EXCEPINFO* pExcepInfo, UINT* puArgErr) override;
    };
    XFontDisp m_xFontDisp{this};
    void (*m_notify)(void*) = nullptr;
    void* m_notifyContext = nullptr;
};
