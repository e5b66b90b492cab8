// The control's members read from its type information.
#include "host/MemberListing.h"

#include "host/ValueText.h"
#include "platform/com/OleControlInterfaces.h"

#include <algorithm>
#include <strings.h>

namespace host
{
namespace
{
// Releases a COM interface at the end of its scope.
template <typename T> struct Held
{
    // Turns a control's type information into a flat list of properties, methods and events, and
    // formats that list for the terminal. ReadControlMembers walks the interfaces of the control's
    // class and passes each one it can open to ReadInterface, which appends to one shared list. If
    // the class information is unavailable, it falls back to the dispatch interface, which yields
    // no events. MemberLine and MemberHelp then work on the plain copies, so no COM object is
    // needed once reading is done. Interfaces, strings and descriptors obtained on the way are
    // each released by their own matching call.
    T* p = nullptr;
    Held() = default;
    // A copy would hold the same pointer without a reference of its own, and the interface would
    // be released twice.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held()
    {
        if (p != nullptr)
            p->Release();
    }
    T* operator->() const { return p; }
};

// Takes over the string and frees it, so the caller must not use it afterwards. Null gives an
// empty string. The length comes from the BSTR itself, not from a search for a null character.
std::string TakeBstr(BSTR text)
{
    if (text == nullptr)
        return std::string();
    std::string utf8 = Utf8(std::u16string_view(text, SysStringLen(text)));
    SysFreeString(text);
    return utf8;
}

// Builds a C-like type name, following pointers by recursion: VT_PTR to VT_I2 becomes "short*",
// and one more level gives "short**". `owner` must be the type information that `desc` came from,
// because hreftype has a meaning only there.
std::string TypeName(ITypeInfo* owner, const TYPEDESC& desc)
{
    switch (desc.vt)
    {
    case VT_PTR:
        return desc.lptdesc ? TypeName(owner, *desc.lptdesc) + "*" : "void*";
    case VT_USERDEFINED:
    {
        Held<ITypeInfo> referred;
        BSTR name = nullptr;
        if (SUCCEEDED(owner->GetRefTypeInfo(desc.hreftype, &referred.p)) &&
            SUCCEEDED(referred->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr)))
            return TakeBstr(name);
        // A reference that cannot be resolved costs the type's name but not the member's entry.
        return "(unknown type)";
    }
    case VT_VOID:
    case VT_EMPTY:
        return "void";
    case VT_I1:
        return "char";
    case VT_UI1:
        return "unsigned char";
    case VT_I2:
        return "short";
    case VT_UI2:
        return "unsigned short";
    case VT_I4:
        return "long";
    case VT_UI4:
        return "unsigned long";
    case VT_INT:
        return "int";
    case VT_UINT:
        return "unsigned int";
    case VT_R4:
        return "float";
    case VT_R8:
        return "double";
    case VT_CY:
        return "CURRENCY";
    case VT_DATE:
        return "DATE";
    case VT_BSTR:
        return "BSTR";
    case VT_BOOL:
        return "VARIANT_BOOL";
    case VT_VARIANT:
        return "VARIANT";
    case VT_DISPATCH:
        return "IDispatch*";
    case VT_UNKNOWN:
        return "IUnknown*";
    case VT_ERROR:
        return "SCODE";
    case VT_HRESULT:
        return "HRESULT";
    default:
        // A type without a case above is shown by its decimal number, so the listing still has an
        // entry for it.
        return "VARTYPE " + std::to_string(desc.vt);
    }
}

// Falls back to the DISPID as a name when there is no documentation; `help` is then left as it
// was. MEMBERID_NIL asks for the name of the type itself.
std::string MemberName(ITypeInfo* info, MEMBERID memid, std::string* help)
{
    BSTR name = nullptr;
    BSTR doc = nullptr;
    if (FAILED(info->GetDocumentation(memid, &name, &doc, nullptr, nullptr)))
        return "DISPID " + std::to_string(memid);
    *help = TakeBstr(doc);
    return TakeBstr(name);
}

// The members of one dispatch interface: its functions and its variables (a dispinterface's
// properties); a property described by a propget/propput pair is one member.
void ReadInterface(ITypeInfo* info, bool events, std::vector<MemberDescription>& out)
{
    TYPEATTR* attr = nullptr;
    if (FAILED(info->GetTypeAttr(&attr)))
        return;
    std::string help;
    std::string interfaceName = MemberName(info, MEMBERID_NIL, &help);
    for (UINT i = 0; i < attr->cFuncs; ++i)
    {
        FUNCDESC* f = nullptr;
        if (FAILED(info->GetFuncDesc(i, &f)))
            continue;
        MemberDescription m;
        m.interfaceName = interfaceName;
        m.dispid = f->memid;
        m.name = MemberName(info, f->memid, &m.help);
        // GetNames puts the member's own name first and the parameters after it, hence one slot
        // more than cParams.
        std::vector<BSTR> names(static_cast<size_t>(f->cParams) + 1, nullptr);
        UINT got = 0;
        info->GetNames(f->memid, names.data(), static_cast<UINT>(names.size()), &got);
        for (UINT n = 0; n < got; ++n)
        {
            // Each returned name is taken here, even if it is not stored, because TakeBstr also
            // frees it.
            std::string text = TakeBstr(names[n]);
            // Name n belongs to parameter n - 1: names[2] pairs with lprgelemdescParam[1].
            // Accessors keep no parameter list, as they are shown as properties.
            if (n > 0 && n - 1 < static_cast<UINT>(f->cParams) && f->invkind == INVOKE_FUNC)
                m.parameters.push_back({TypeName(info, f->lprgelemdescParam[n - 1].tdesc), text});
        }
        if (f->invkind == INVOKE_FUNC)
        {
            m.kind = events ? MemberDescription::Kind::Event : MemberDescription::Kind::Method;
            m.type = TypeName(info, f->elemdescFunc.tdesc);
        }
        else
        {
            m.kind = MemberDescription::Kind::Property;
            // A getter's return type is the property's type. A setter's type is read from its
            // first parameter, and stays empty if it has none.
            m.type = f->invkind == INVOKE_PROPERTYGET
                         ? TypeName(info, f->elemdescFunc.tdesc)
                         : (f->cParams > 0 ? TypeName(info, f->lprgelemdescParam[0].tdesc) : "");
            // Provisional for a getter: a setter found later clears it below.
            m.readOnly = f->invkind == INVOKE_PROPERTYGET;
        }
        // The types and names were copied into `m`, so the descriptor can go now, before the
        // `continue` further down could skip the release.
        info->ReleaseFuncDesc(f);
        if (m.kind == MemberDescription::Kind::Property)
        {
            // Joins accessors by DISPID, not by name. A getter for DISPID 3 is added as read-only;
            // the setter for 3 then finds that entry, makes it writable and adds no second one.
            auto same = std::find_if(out.begin(), out.end(), [&](const MemberDescription& o) {
                return o.kind == m.kind && o.dispid == m.dispid;
            });
            if (same != out.end())
            {
                same->readOnly = false; // both a get and a put
                // Fills in the type if the accessor read first had none to offer.
                if (same->type.empty())
                    same->type = m.type;
                continue;
            }
        }
        out.push_back(std::move(m));
    }
    // A dispinterface can declare properties as variables, which have no accessor pair; their own
    // flag tells whether they are read-only.
    for (UINT i = 0; i < attr->cVars; ++i)
    {
        VARDESC* v = nullptr;
        if (FAILED(info->GetVarDesc(i, &v)))
            continue;
        MemberDescription m;
        m.kind = MemberDescription::Kind::Property;
        m.interfaceName = interfaceName;
        m.dispid = v->memid;
        m.name = MemberName(info, v->memid, &m.help);
        m.type = TypeName(info, v->elemdescVar.tdesc);
        m.readOnly = (v->wVarFlags & VARFLAG_FREADONLY) != 0;
        info->ReleaseVarDesc(v);
        out.push_back(std::move(m));
    }
    // The counts in `attr` drive both loops, so it is released after them.
    info->ReleaseTypeAttr(attr);
}
} // namespace

std::optional<ControlMembers> ReadControlMembers(IUnknown* control, std::string* error)
{
    if (control == nullptr)
    {
        *error = "there is no control";
        return std::nullopt;
    }
    ControlMembers result;
    Held<IProvideClassInfo> provider;
    Held<ITypeInfo> coclass;
    // Both calls must succeed to take this path. Once they do, the result is returned even if some
    // or all interfaces could not be read.
    if (SUCCEEDED(control->QueryInterface(IID_IProvideClassInfo,
                                          reinterpret_cast<void**>(&provider.p))) &&
        SUCCEEDED(provider->GetClassInfo(&coclass.p)))
    {
        std::string help;
        result.className = MemberName(coclass.p, MEMBERID_NIL, &help);
        TYPEATTR* attr = nullptr;
        if (SUCCEEDED(coclass->GetTypeAttr(&attr)))
        {
            for (UINT i = 0; i < attr->cImplTypes; ++i)
            {
                HREFTYPE ref = 0;
                INT flags = 0;
                // Declared inside the loop so that the interface is released at the end of every
                // pass, `continue` included.
                Held<ITypeInfo> iface;
                if (FAILED(coclass->GetRefTypeOfImplType(i, &ref)) ||
                    FAILED(coclass->GetImplTypeFlags(i, &flags)) ||
                    FAILED(coclass->GetRefTypeInfo(ref, &iface.p)))
                    continue;
                // A source interface is one the control calls and the host implements, so its
                // functions are listed as events.
                ReadInterface(iface.p, (flags & IMPLTYPEFLAG_FSOURCE) != 0, result.members);
            }
            coclass->ReleaseTypeAttr(attr);
        }
        return result;
    }
    // Without class information: the dispatch interface alone (no events).
    Held<IDispatch> dispatch;
    Held<ITypeInfo> info;
    // Asks for type information 0 with locale 0. The class name stays empty on this path.
    if (FAILED(control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch.p))) ||
        FAILED(dispatch->GetTypeInfo(0, 0, &info.p)))
    {
        *error = "the control gives no type information (neither IProvideClassInfo nor "
                 "IDispatch::GetTypeInfo)";
        return std::nullopt;
    }
    ReadInterface(info.p, false, result.members);
    return result;
}

const char* KindName(MemberDescription::Kind kind)
{
    switch (kind)
    {
    case MemberDescription::Kind::Property:
        return "property";
    case MemberDescription::Kind::Method:
        return "method";
    case MemberDescription::Kind::Event:
        return "event";
    }
    // Reached just for a value outside the enumeration; callers then get an empty string rather
    // than null.
    return "";
}

namespace
{
// Gives "(long a, BSTR b)" for two parameters and "()" for none.
std::string ParameterList(const MemberDescription& m)
{
    std::string list = "(";
    for (size_t i = 0; i < m.parameters.size(); ++i)
        list += (i ? ", " : "") + m.parameters[i].type + " " + m.parameters[i].name;
    return list + ")";
}

// Pads but never cuts, so a long text pushes the later columns to the right instead of losing
// characters. Width counts bytes, not characters.
std::string Padded(std::string text, size_t width)
{
    if (text.size() < width)
        text.resize(width, ' ');
    return text;
}
} // namespace

std::string MemberLine(const MemberDescription& m)
{
    // Kind takes 9 places, name 16 and DISPID 12, with a space after the last two. The DISPID
    // therefore starts after 9 + 16 + 1 = 26 characters, and an overlong name still stays apart
    // from it.
    std::string line = Padded(KindName(m.kind), 9) + Padded(m.name, 16) + " " +
                       Padded("DISPID " + std::to_string(m.dispid), 12) + " ";
    if (m.kind == MemberDescription::Kind::Property)
        line += m.type + (m.readOnly ? " (read-only)" : "");
    else if (m.kind == MemberDescription::Kind::Method)
        line += ParameterList(m) + (m.type == "void" ? "" : " -> " + m.type);
    else
        line += ParameterList(m);
    return line;
}

// The first line names the member and its interface, and the help text follows if there is any.
// The rest depends on the kind; a read-only property is shown without the `put` form.
std::vector<std::string> MemberHelp(const MemberDescription& m)
{
    std::vector<std::string> lines;
    lines.push_back(m.name + ": " + KindName(m.kind) + " of " + m.interfaceName + ", DISPID " +
                    std::to_string(m.dispid));
    if (!m.help.empty())
        lines.push_back("  " + m.help);
    switch (m.kind)
    {
    case MemberDescription::Kind::Property:
        lines.push_back("  type: " + m.type + (m.readOnly ? " (read-only)" : ""));
        lines.push_back("  use: get " + m.name + (m.readOnly ? "" : "; put " + m.name + " VALUE"));
        break;
    case MemberDescription::Kind::Method:
    {
        lines.push_back("  arguments: " +
                        (m.parameters.empty() ? std::string("none") : ParameterList(m)));
        lines.push_back("  result: " + m.type);
        // Builds a command pattern from the parameter names in order, such as "use: call Name a
        // b".
        std::string use = "  use: call " + m.name;
        for (const MemberDescription::Parameter& p : m.parameters)
            use += " " + p.name;
        lines.push_back(use);
        break;
    }
    case MemberDescription::Kind::Event:
        lines.push_back("  arguments: " +
                        (m.parameters.empty() ? std::string("none") : ParameterList(m)));
        lines.push_back("  the control fires it; the host prints it as 'event: " + m.name + "'");
        break;
    }
    return lines;
}

// Compares without regard to case and returns the first match, or null. The pointer leads into
// `members`, so it is valid as long as that list exists and is not changed.
const MemberDescription* FindMember(const ControlMembers& members, const std::string& name)
{
    for (const MemberDescription& m : members.members)
        if (strcasecmp(m.name.c_str(), name.c_str()) == 0)
            return &m;
    return nullptr;
}
} // namespace host
