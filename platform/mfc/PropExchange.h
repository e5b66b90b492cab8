// Property exchange: CPropExchange and the PX_ functions that load, save or reset a control's
// persistent properties through one DoPropExchange, over a property bag, a stream or defaults.
#pragma once

#include "platform/com/ole2.h"

#include <map>
#include <string>
#include <vector>

class CString;
class CStockFont;
struct IPropertyBag;
struct IErrorLog;

typedef DWORD OLE_COLOR;

// The direction and medium of one exchange. Values are given as the handler's own types;
// vtProp says which (VT_I2 short, VT_I4 LONG, VT_BOOL BOOL, VT_BSTR CString, VT_COLOR...).
class WINAPI_EXPORT CPropExchange
{
public:
    virtual ~CPropExchange() = default;

    BOOL IsLoading() const { return m_bLoading; }
    DWORD GetVersion() const { return m_dwVersion; }
    void SetVersion(DWORD dwVersion) { m_dwVersion = dwVersion; }
    // Whether every property exchanged so far succeeded (a missing value loads its default
    // and counts as success).
    BOOL IsAllOk() const { return m_bAllOk; }

    // Exchanges one value; pvDefault (of the same type) is loaded when the medium lacks it.
    // Returns FALSE when the value could not be loaded or saved (the default is then in place).
    virtual BOOL ExchangeProp(const char* pszPropName, VARTYPE vtProp, void* pvProp,
                              const void* pvDefault = nullptr) = 0;
    virtual BOOL ExchangeBlobProp(const char* pszPropName, std::vector<BYTE>& blob,
                                  const std::vector<BYTE>* pDefault = nullptr) = 0;
    virtual BOOL ExchangeFontProp(const char* pszPropName, CStockFont& font,
                                  const CStockFont* pDefault) = 0;
    // The property-set version: loaded (stored value, or the default) or saved.
    virtual BOOL ExchangeVersion(DWORD& dwVersionLoaded, DWORD dwVersionDefault, BOOL bConvert);

protected:
    BOOL m_bLoading = FALSE;
    DWORD m_dwVersion = 0;
    BOOL m_bAllOk = TRUE;
};

// The VARTYPE PX_Color exchanges (an OLE_COLOR travels as VT_I4 with its own mark here).
#define VT_COLOR ((VARTYPE)0x7FF0)
#define VT_FONT ((VARTYPE)0x7FF1)

WINAPI_EXPORT BOOL PX_Short(CPropExchange* pPX, const char* pszPropName, short& sValue);
WINAPI_EXPORT BOOL PX_Short(CPropExchange* pPX, const char* pszPropName, short& sValue, short sDefault);
WINAPI_EXPORT BOOL PX_Long(CPropExchange* pPX, const char* pszPropName, LONG& lValue);
WINAPI_EXPORT BOOL PX_Long(CPropExchange* pPX, const char* pszPropName, LONG& lValue, LONG lDefault);
WINAPI_EXPORT BOOL PX_Bool(CPropExchange* pPX, const char* pszPropName, BOOL& bValue);
WINAPI_EXPORT BOOL PX_Bool(CPropExchange* pPX, const char* pszPropName, BOOL& bValue, BOOL bDefault);
WINAPI_EXPORT BOOL PX_Color(CPropExchange* pPX, const char* pszPropName, OLE_COLOR& clrValue);
WINAPI_EXPORT BOOL PX_Color(CPropExchange* pPX, const char* pszPropName, OLE_COLOR& clrValue,
              OLE_COLOR clrDefault);
WINAPI_EXPORT BOOL PX_String(CPropExchange* pPX, const char* pszPropName, CString& strValue);
WINAPI_EXPORT BOOL PX_String(CPropExchange* pPX, const char* pszPropName, CString& strValue,
               const CString& strDefault);
WINAPI_EXPORT BOOL PX_String(CPropExchange* pPX, const char* pszPropName, CString& strValue,
               const char* lpszDefault);
WINAPI_EXPORT BOOL PX_Blob(CPropExchange* pPX, const char* pszPropName, std::vector<BYTE>& blob);
WINAPI_EXPORT BOOL PX_Font(CPropExchange* pPX, const char* pszPropName, CStockFont& font,
             const CStockFont* pFontDefault = nullptr);

// One stored value of the media below: the value as a VARIANT-free tagged record.
struct WINAPI_EXPORT PropValue
{
    VARTYPE vt = VT_EMPTY; // VT_I2, VT_I4, VT_BOOL, VT_BSTR, VT_COLOR, VT_UI1|VT_ARRAY (blob)
    LONG lValue = 0;       // I2, I4, BOOL (TRUE 1), COLOR
    std::u16string text;   // BSTR
    std::vector<BYTE> blob;
};

// Loading or saving through an IPropertyBag, one key per property ("FontName", ...). The stock
// font is kept as the keys "<name>.Name", "<name>.Size" (points), "<name>.Bold", "<name>.Italic",
// "<name>.Underline", "<name>.Strikethrough", "<name>.Weight", "<name>.Charset". A value the bag
// lacks or cannot give in the wanted type loads the default (and is reported to the error log).
class WINAPI_EXPORT CPropbagPropExchange : public CPropExchange
{
public:
    CPropbagPropExchange(IPropertyBag* pPropBag, IErrorLog* pErrorLog, BOOL bLoading,
                         BOOL bSaveAllProperties = FALSE);
    BOOL ExchangeProp(const char* pszPropName, VARTYPE vtProp, void* pvProp,
                      const void* pvDefault = nullptr) override;
    BOOL ExchangeBlobProp(const char* pszPropName, std::vector<BYTE>& blob,
                          const std::vector<BYTE>* pDefault = nullptr) override;
    BOOL ExchangeFontProp(const char* pszPropName, CStockFont& font,
                          const CStockFont* pDefault) override;

private:
    IPropertyBag* m_pPropBag;
    IErrorLog* m_pErrorLog;
    BOOL m_bSaveAllProperties;
};

// Loading or saving through a binary stream. The format, little-endian:
//   DWORD  magic 0x31585051 ("QPX1")
//   DWORD  number of records (at most 4096)
//   per record, in the order of exchange:
//     WORD   name length in UTF-16 units (1..256), then the name
//     WORD   value type (VT_I2, VT_I4, VT_BOOL, VT_BSTR, VT_COLOR, VT_UI1|VT_ARRAY)
//     DWORD  payload length (at most 16 MB), then the payload: I2 2 bytes, I4/BOOL/COLOR 4
//            bytes, BSTR UTF-16 units, blob bytes
// The whole stream is parsed and checked before anything is loaded, so that a truncated
// stream (STG_E_READFAULT) or a malformed one (E_FAIL) loads nothing and leaves the defaults.
class WINAPI_EXPORT CStreamPropExchange : public CPropExchange
{
public:
    // Saving: values are collected and written by Flush.
    CStreamPropExchange();
    // Loading: records already parsed by Parse.
    explicit CStreamPropExchange(std::map<std::string, PropValue> records);

    static HRESULT Parse(IStream* pStm, std::map<std::string, PropValue>& records);
    HRESULT Flush(IStream* pStm) const;
    // The bytes Flush writes.
    std::vector<BYTE> Serialize() const;

    BOOL ExchangeProp(const char* pszPropName, VARTYPE vtProp, void* pvProp,
                      const void* pvDefault = nullptr) override;
    BOOL ExchangeBlobProp(const char* pszPropName, std::vector<BYTE>& blob,
                          const std::vector<BYTE>* pDefault = nullptr) override;
    BOOL ExchangeFontProp(const char* pszPropName, CStockFont& font,
                          const CStockFont* pDefault) override;

private:
    std::map<std::string, PropValue> m_records;     // loading
    std::vector<std::pair<std::string, PropValue>> m_out; // saving, in order
};

// Loads every default (OnResetState, InitNew).
class WINAPI_EXPORT CResetPropExchange : public CPropExchange
{
public:
    CResetPropExchange();
    BOOL ExchangeProp(const char* pszPropName, VARTYPE vtProp, void* pvProp,
                      const void* pvDefault = nullptr) override;
    BOOL ExchangeBlobProp(const char* pszPropName, std::vector<BYTE>& blob,
                          const std::vector<BYTE>* pDefault = nullptr) override;
    BOOL ExchangeFontProp(const char* pszPropName, CStockFont& font,
                          const CStockFont* pDefault) override;
};
