// Quillaret for hosts written in C++: the calls of quillaret.h with owners that release what
// they hold, members called by name with typed arguments, and an event sink to derive from.
// Like quillaret.h it declares no Win32 name and no macro of its own outside the QR_ prefix;
// it uses no C++ stream.
#pragma once

#include <quillaret/quillaret.h>

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace quillaret
{
// A VARIANT that clears itself.
class Variant
{
public:
    Variant() { QrVariantInit(&m_v); }
    Variant(short value) : Variant() { Set(QR_VT_I2).iVal = value; }
    Variant(int value) : Variant() { Set(QR_VT_I4).lVal = value; }
    Variant(bool value) : Variant() { Set(QR_VT_BOOL).boolVal = value ? QR_VARIANT_TRUE : QR_VARIANT_FALSE; }
    Variant(const char16_t* text) : Variant() { Set(QR_VT_BSTR).bstrVal = QrSysAllocString(text); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    Variant(Variant&& other) noexcept : m_v(other.m_v) { QrVariantInit(&other.m_v); }
    Variant& operator=(Variant&& other) noexcept
    {
        std::swap(m_v, other.m_v);
        return *this;
    }
    ~Variant() { QrVariantClear(&m_v); }

    QrVARTYPE Type() const { return m_v.vt; }
    short AsShort() const { return m_v.vt == QR_VT_I2 ? m_v.u.iVal : 0; }
    bool AsBool() const { return m_v.vt == QR_VT_BOOL && m_v.u.boolVal != QR_VARIANT_FALSE; }
    // The text of a BSTR value; empty for any other type.
    std::u16string AsText() const
    {
        if (m_v.vt != QR_VT_BSTR || m_v.u.bstrVal == nullptr)
            return {};
        return std::u16string(m_v.u.bstrVal, QrSysStringLen(m_v.u.bstrVal));
    }
    // The raw VARIANT, cleared first: for results.
    QrVARIANT* Receive()
    {
        QrVariantClear(&m_v);
        return &m_v;
    }
    const QrVARIANT& Raw() const { return m_v; }

private:
    decltype(QrVARIANT::u)& Set(QrVARTYPE vt)
    {
        m_v.vt = vt;
        return m_v.u;
    }
    QrVARIANT m_v;
};

// UTF-16 as UTF-8, for printing.
inline std::string Utf8(std::u16string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800)
            out += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            out += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                    static_cast<char>(0x80 | (c & 0x3F))};
        else
            out += {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
                    static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    return out;
}

// The platform root prepared and COM started for the lifetime of the object.
class Session
{
public:
    Session() : m_hr(quillaret_start()) {}
    ~Session()
    {
        if (QR_SUCCEEDED(m_hr))
            quillaret_stop();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    QrHRESULT Status() const { return m_hr; }
    static std::string Root()
    {
        std::string root(quillaret_root(nullptr, 0), '\0');
        quillaret_root(root.data(), root.size() + 1);
        return root;
    }

private:
    QrHRESULT m_hr;
};

// A control's IDispatch, its members called by name. A member that answers with an exception
// gives the exception's status (E_NOTIMPL for a member not built yet).
class Dispatch
{
public:
    explicit Dispatch(QrIDispatch* dispatch = nullptr) : m_p(dispatch) {}
    QrIDispatch* Get() const { return m_p; }

    QrHRESULT GetProperty(const char16_t* name, Variant* result) const
    {
        return Invoke(name, QR_DISPATCH_PROPERTYGET, nullptr, 0, result);
    }
    QrHRESULT PutProperty(const char16_t* name, Variant value) const
    {
        return Invoke(name, QR_DISPATCH_PROPERTYPUT, &value, 1, nullptr);
    }
    template <typename... A> QrHRESULT Call(const char16_t* name, Variant* result, A&&... args) const
    {
        Variant list[sizeof...(A) + 1] = {Variant(std::forward<A>(args))...};
        return Invoke(name, QR_DISPATCH_METHOD, list, sizeof...(A), result);
    }

private:
    QrHRESULT Invoke(const char16_t* name, QrWORD flags, Variant* args, unsigned count,
                     Variant* result) const
    {
        if (m_p == nullptr)
            return QR_E_POINTER;
        QrOLECHAR* names[1] = {const_cast<QrOLECHAR*>(name)};
        QrDISPID id = 0;
        QrHRESULT hr = m_p->lpVtbl->GetIDsOfNames(m_p, &QR_IID_NULL, names, 1, 0, &id);
        if (QR_FAILED(hr))
            return hr;
        QrVARIANT reversed[2];
        for (unsigned i = 0; i < count && i < 2; ++i)
            reversed[count - 1 - i] = args[i].Raw();
        QrDISPID put = QR_DISPID_PROPERTYPUT;
        QrDISPPARAMS params{reversed, nullptr, count, 0};
        if (flags == QR_DISPATCH_PROPERTYPUT)
        {
            params.rgdispidNamedArgs = &put;
            params.cNamedArgs = 1;
        }
        QrEXCEPINFO excep;
        std::memset(&excep, 0, sizeof excep);
        QrUINT argErr = 0;
        hr = m_p->lpVtbl->Invoke(m_p, id, &QR_IID_NULL, 0, flags, &params,
                                 result != nullptr ? result->Receive() : nullptr, &excep, &argErr);
        if (hr == QR_DISP_E_EXCEPTION)
        {
            hr = excep.scode != 0 ? excep.scode : QR_E_FAIL;
            QrSysFreeString(excep.bstrSource);
            QrSysFreeString(excep.bstrDescription);
            QrSysFreeString(excep.bstrHelpFile);
        }
        return hr;
    }

    QrIDispatch* m_p;
};

// A container window; the controls it sites go with it.
class Container
{
public:
    Container(int width = 640, int height = 480) : m_p(quillaret_container_create(width, height)) {}
    ~Container() { quillaret_container_destroy(m_p); }
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;
    QrContainer* Get() const { return m_p; }
    int Pump() { return quillaret_container_pump(m_p); }

private:
    QrContainer* m_p;
};

// One control created by ProgID in a container and destroyed with this object.
class Control : public Dispatch
{
public:
    Control(Container& container, const char16_t* progId = QUILLARET_PROGID)
        : m_container(container)
    {
        m_hr = quillaret_container_create_control(container.Get(), progId, &m_site);
        *static_cast<Dispatch*>(this) = Dispatch(quillaret_site_dispatch(m_site));
    }
    ~Control()
    {
        if (m_site != nullptr)
            quillaret_container_destroy_control(m_container.Get(), m_site);
    }
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    QrHRESULT Status() const { return m_hr; }

private:
    Container& m_container;
    QrSite* m_site = nullptr;
    QrHRESULT m_hr = QR_E_FAIL;
};

// Hears the events of one event interface of a control through its connection point: derive,
// implement OnEvent, Advise. Unadvised when destroyed.
class EventSink
{
public:
    EventSink() = default;
    virtual ~EventSink() { Unadvise(); }
    EventSink(const EventSink&) = delete;
    EventSink& operator=(const EventSink&) = delete;

    // Called for every event, with the arguments in reverse order as IDispatch gives them.
    virtual void OnEvent(QrDISPID dispid, const QrDISPPARAMS& params) = 0;

    QrHRESULT Advise(const Dispatch& source, const QrIID& events)
    {
        Unadvise();
        QrIDispatch* control = source.Get();
        if (control == nullptr)
            return QR_E_POINTER;
        QrIConnectionPointContainer* points = nullptr;
        QrHRESULT hr = control->lpVtbl->QueryInterface(control, &QR_IID_IConnectionPointContainer,
                                                       reinterpret_cast<void**>(&points));
        if (QR_FAILED(hr))
            return hr;
        hr = points->lpVtbl->FindConnectionPoint(points, &events, &m_point);
        points->lpVtbl->Release(points);
        if (QR_FAILED(hr))
            return hr;
        m_object.events = events;
        hr = m_point->lpVtbl->Advise(m_point, reinterpret_cast<QrIUnknown*>(&m_object), &m_cookie);
        if (QR_FAILED(hr))
        {
            m_point->lpVtbl->Release(m_point);
            m_point = nullptr;
        }
        return hr;
    }
    void Unadvise()
    {
        if (m_point == nullptr)
            return;
        m_point->lpVtbl->Unadvise(m_point, m_cookie);
        m_point->lpVtbl->Release(m_point);
        m_point = nullptr;
    }

private:
    // The COM object the control calls: IDispatch (and the event interface) by its vtable.
    struct Object
    {
        const QrIDispatchVtbl* lpVtbl;
        EventSink* owner;
        QrIID events;
    };
    static Object* Self(QrIDispatch* self) { return reinterpret_cast<Object*>(self); }
    static bool Same(const QrIID& a, const QrIID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
    static QrHRESULT QueryInterface(QrIDispatch* self, const QrIID* riid, void** ppv)
    {
        if (ppv == nullptr)
            return QR_E_POINTER;
        if (Same(*riid, QR_IID_IUnknown) || Same(*riid, QR_IID_IDispatch) ||
            Same(*riid, Self(self)->events))
        {
            *ppv = self;
            return QR_S_OK;
        }
        *ppv = nullptr;
        return QR_E_NOINTERFACE;
    }
    // The object lives as long as its EventSink, which unadvises before it goes.
    static QrULONG AddRef(QrIDispatch*) { return 2; }
    static QrULONG Release(QrIDispatch*) { return 1; }
    static QrHRESULT GetTypeInfoCount(QrIDispatch*, QrUINT* count)
    {
        *count = 0;
        return QR_S_OK;
    }
    static QrHRESULT GetTypeInfo(QrIDispatch*, QrUINT, QrLCID, void**) { return QR_E_NOTIMPL; }
    static QrHRESULT GetIDsOfNames(QrIDispatch*, const QrIID*, QrOLECHAR**, QrUINT, QrLCID,
                                   QrDISPID*)
    {
        return QR_E_NOTIMPL;
    }
    static QrHRESULT Invoke(QrIDispatch* self, QrDISPID id, const QrIID*, QrLCID, QrWORD,
                            QrDISPPARAMS* params, QrVARIANT*, QrEXCEPINFO*, QrUINT*)
    {
        static const QrDISPPARAMS none{nullptr, nullptr, 0, 0};
        Self(self)->owner->OnEvent(id, params != nullptr ? *params : none);
        return QR_S_OK;
    }
    static constexpr QrIDispatchVtbl kVtbl{
        &QueryInterface,
        &AddRef, &Release, &GetTypeInfoCount, &GetTypeInfo, &GetIDsOfNames, &Invoke};

    Object m_object{&kVtbl, this, QR_IID_NULL};
    QrIConnectionPoint* m_point = nullptr;
    QrDWORD m_cookie = 0;
};
} // namespace quillaret
