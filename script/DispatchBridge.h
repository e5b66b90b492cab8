// DispatchBridge: automation objects as script objects, late-bound as a page's script engine
// binds them. An object is a Proxy whose property reads and writes become GetIDsOfNames and
// Invoke by name; a method (as its type information says, or as a property get refused says)
// reads as a function whose call is a DISPATCH_METHOD. Values cross as a script engine converts
// them, and a failing call becomes a script Error.
//
// Duktape throws by longjmp: every function here that can throw keeps no C++ object with a
// destructor alive across the throw.
#pragma once

#include "platform/com/ole2.h"
#include "platform/container/OleVariant.h"

#include <duktape.h>
#include <string>

class ControlSite;

namespace script
{
// Called when the script lets go of a wrapped control: the host takes the control off its page.
using ControlRelease = void (*)(void* owner, ControlSite* site);

// Sets up the Proxy handler in the heap stash; `owner` is handed to `release`.
void InstallDispatchBridge(duk_context* ctx, ControlRelease release, void* owner);

// Pushes the script object for `dispatch` (it takes its own reference, given back when the
// object is collected). `site`: the control's site on the host's page, taken off with it.
void PushDispatch(duk_context* ctx, IDispatch* dispatch, ControlSite* site = nullptr);
// The automation object behind a script value, or null (borrowed).
IDispatch* DispatchOf(duk_context* ctx, duk_idx_t index);

// A script value as an argument by value: string -> VT_BSTR, a whole number in 32 bits ->
// VT_I4, another number -> VT_R8, boolean -> VT_BOOL, null -> VT_NULL, undefined -> VT_EMPTY,
// an automation object -> VT_DISPATCH. False (and *why) for a script object or function.
bool ToVariant(duk_context* ctx, duk_idx_t index, OleVariant* out, std::string* why);
// A result as a script value: BSTR -> string, VT_BOOL -> boolean, integer and real types ->
// number, VT_DISPATCH -> a script object (null for a null pointer), VT_EMPTY -> undefined,
// VT_NULL -> null; other types as their text.
void PushVariant(duk_context* ctx, const VARIANT& value);

// Pushes the Error a page's script would see for a failed call of `member`:
// DISP_E_EXCEPTION -> the exception's description, with `number` (its status, or its code),
// `description` and `source`; another status -> "member: 0x... NAME: system text", with
// `number`. `argError` (1-based, 0 for none) is named for type and parameter errors.
void PushCallError(duk_context* ctx, const std::string& member, HRESULT hr,
                   const EXCEPINFO* exception, UINT argError);
// Pushes an Error with a message, `number` set when `hr` is not S_OK.
void PushError(duk_context* ctx, const std::string& message, HRESULT hr = S_OK);

// UTF-8 of the string at `index` (CESU-8 as duktape keeps it; BMP text is the same).
std::string StringAt(duk_context* ctx, duk_idx_t index);
} // namespace script
