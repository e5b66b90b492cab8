// The member table of an automation class: one row per member (DISPID, name, kind, types,
// parameters, handler), from which the dispatch map, the type information, the event map and
// name lookup are all built.
#pragma once

#include "platform/com/OleObjectRoot.h"
#include "platform/com/ole2.h"

#include <span>
#include <vector>

// What a row describes. A notify property is a plain data member that the framework reads and
// writes itself, calling the notification after each write; a get/put property calls two
// member functions; stock members are answered by the framework's own functions.
enum class DispKind
{
    Method,
    Property,
    NotifyProperty,
    StockProperty,
    StockMethod,
};

// How the framework asks a row's handler to act.
enum class DispOp
{
    Call,
    Get,
    Put,
};

// Flags of a row that reach the type information.
enum DispFlags : WORD
{
    DISPF_NONE = 0,
    DISPF_HIDDEN = 0x40,   // FUNCFLAG_FHIDDEN / VARFLAG_FHIDDEN
    DISPF_BINDABLE = 0x04, // FUNCFLAG_FBINDABLE / VARFLAG_FBINDABLE
    DISPF_READONLY = 0x01, // a property without a put
};

struct DispParam
{
    const char* name;
    VARTYPE vt;                     // VT_I2, VT_I4, VT_BOOL, VT_BSTR, VT_DISPATCH, VT_VARIANT, ...
    const char* typeName = nullptr; // an alias the type information shows ("OLE_COLOR")
};

// Calls one member. `args` are the arguments in declaration order, already coerced to the
// declared types (for Put: the single new value). `result` is VT_EMPTY on entry. Errors of the
// member escape as exceptions and are turned into DISP_E_EXCEPTION at the dispatch boundary.
using DispHandler = HRESULT (*)(OleObjectRoot* self, DispOp op, VARIANT* args, UINT cArgs,
                                VARIANT* result);

struct DispMember
{
    DISPID dispid = DISPID_UNKNOWN;
    const char* name = nullptr;
    DispKind kind = DispKind::Method;
    VARTYPE vt = VT_EMPTY; // result type of a method; type of a property
    std::vector<DispParam> params;
    DispHandler handler = nullptr;
    const char* typeName = nullptr; // alias or interface name of vt for the type information
    const char* notify = nullptr;   // name of a property's notification (for readers)
    WORD flags = DISPF_NONE;

    bool IsProperty() const
    {
        return kind == DispKind::Property || kind == DispKind::NotifyProperty ||
               kind == DispKind::StockProperty;
    }
};

struct EventMember
{
    DISPID dispid = DISPID_UNKNOWN;
    const char* name = nullptr;
    std::vector<DispParam> params;
};

// A class's table; the control supplies one of each.
struct DispatchTable
{
    std::span<const DispMember> members;

    const DispMember* FindById(DISPID dispid) const;
    // Case-insensitive, as GetIDsOfNames is.
    const DispMember* FindByName(const OLECHAR* name) const;
    const DispMember* FindByName(const char* name) const;
};

struct EventTable
{
    std::span<const EventMember> events;

    const EventMember* FindById(DISPID dispid) const;
    const EventMember* FindByName(const OLECHAR* name) const;
};

// Case-insensitive comparison of an ASCII member name with a UTF-16 one.
bool DispNameEquals(const char* name, const OLECHAR* wide);
