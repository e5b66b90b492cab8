// The WScript members.
#include "script/WScriptObject.h"

#include "script/DispatchBridge.h"
#include "script/ScriptHost.h"
#include "script/TextFiles.h"

#include <filesystem>
#include <string>

namespace script
{
namespace
{
// After WScript.Quit nothing more of the script runs, even where it catches errors.
duk_ret_t ThrowQuit(duk_context* ctx)
{
    // The value is a plain string and not an Error. RunSource and the handler report recognise the
    // quit by the host's flag, never by this text.
    duk_push_string(ctx, "WScript.Quit");
    return duk_throw(ctx);
}

// A script can catch the throw of Quit; each member that begins with this check throws again at
// its next call. The macro returns from the function it stands in, so it fits only functions
// returning duk_ret_t.
#define QUIT_CHECK(ctx)                                                                           \
    if (ScriptHost::Of(ctx).Quitting())                                                           \
        return ThrowQuit(ctx);

duk_ret_t Echo(duk_context* ctx)
{
    QUIT_CHECK(ctx);
    duk_idx_t count = duk_get_top(ctx);
    for (duk_idx_t i = 0; i < count; ++i)
    {
        // An undefined argument prints as nothing, while null goes through duk_to_string and
        // prints as "null".
        if (duk_is_undefined(ctx, i))
        {
            duk_push_string(ctx, "");
            duk_replace(ctx, i);
        }
        else
            duk_to_string(ctx, i);
    }
    // duk_join wants the separator below the values, so it is moved under the arguments. Echo("a",
    // 1) prints "a 1", and Echo() prints an empty text.
    duk_push_string(ctx, " ");
    duk_insert(ctx, 0);
    duk_join(ctx, count);
    ScriptHost::Of(ctx).Terminal().Print(StringAt(ctx, -1));
    return 0;
}

duk_ret_t Sleep(duk_context* ctx)
{
    QUIT_CHECK(ctx);
    // A value that is not a number throws a TypeError here; numeric strings are not converted.
    double ms = duk_require_number(ctx, 0);
    // Negative values become 0, which still pumps messages once. Fractions are cut, so 2.9 waits 2
    // ms.
    ScriptHost::Of(ctx).Sleep(ms > 0 ? static_cast<unsigned>(ms) : 0);
    return 0;
}

duk_ret_t Quit(duk_context* ctx)
{
    // The flag and code are set before the throw, because RunSource reads them once the script has
    // unwound. Without an argument the code is 0.
    ScriptHost::Of(ctx).RequestQuit(duk_is_undefined(ctx, 0) ? 0 : duk_to_int(ctx, 0));
    return ThrowQuit(ctx);
}

duk_ret_t ConnectObject(duk_context* ctx)
{
    QUIT_CHECK(ctx);
    IDispatch* object = DispatchOf(ctx, 0);
    if (object == nullptr || !duk_is_string(ctx, 1))
    {
        PushError(ctx, "WScript.ConnectObject(object, prefix): an automation object and a "
                       "prefix string are needed",
                  E_INVALIDARG);
        return duk_throw(ctx);
    }
    // On failure the host has pushed the Error to throw. On success it pushes nothing, and the
    // script gets undefined.
    if (!ScriptHost::Of(ctx).ConnectObject(ctx, object, StringAt(ctx, 1)))
        return duk_throw(ctx);
    return 0;
}

duk_ret_t Click(duk_context* ctx)
{
    QUIT_CHECK(ctx);
    IDispatch* object = DispatchOf(ctx, 0);
    bool done;
    if (object == nullptr)
    {
        PushError(ctx, "WScript.Click(control): a control is needed", E_INVALIDARG);
        done = false;
    }
    else
        done = ScriptHost::Of(ctx).Click(ctx, object);
    // Both ways to fail have left an Error on top of the stack, so one throw serves them.
    if (!done)
        return duk_throw(ctx);
    return 0;
}

// The encoding argument at `index` (UTF-8 when absent); pushes an Error when it is unknown.
bool EncodingAt(duk_context* ctx, duk_idx_t index, unsigned* codePage, const char* member)
{
    // The members are installed with a fixed argument count, so Duktape fills a missing argument
    // with undefined and the index always exists.
    if (duk_is_undefined(ctx, index))
    {
        *codePage = 65001;
        return true;
    }
    // Anything but a string becomes an empty name, which EncodingCodePage does not know, so it is
    // refused like a misspelt one.
    std::string name = duk_is_string(ctx, index) ? StringAt(ctx, index) : std::string();
    *codePage = EncodingCodePage(name);
    if (*codePage == 0)
    {
        PushError(ctx, std::string(member) + ": unknown encoding \"" + name +
                           "\" (\"utf-8\" or \"cp949\")",
                  E_INVALIDARG);
        return false;
    }
    return true;
}

bool DoReadTextFile(duk_context* ctx)
{
    unsigned codePage = 0;
    // The encoding is checked first, so an unknown name is reported before the file is touched.
    if (!EncodingAt(ctx, 1, &codePage, "WScript.ReadTextFile"))
        return false;
    std::string error;
    std::optional<std::string> text = ReadTextFile(StringAt(ctx, 0), codePage, &error);
    if (!text)
    {
        PushError(ctx, "WScript.ReadTextFile: " + error, E_FAIL);
        return false;
    }
    // The length is passed along, so text with zero characters inside arrives whole.
    duk_push_lstring(ctx, text->data(), text->size());
    return true;
}


bool DoWriteTextFile(duk_context* ctx)
{
    // The text may be any value: 42 is written as "42". The conversion can run a script's toString
    // and throw, so it comes before this function holds any C++ string.
    duk_to_string(ctx, 1);
    unsigned codePage = 0;
    if (!EncodingAt(ctx, 2, &codePage, "WScript.WriteTextFile"))
        return false;
    std::string error;
    if (!WriteTextFile(StringAt(ctx, 0), StringAt(ctx, 1), codePage, &error))
    {
        PushError(ctx, "WScript.WriteTextFile: " + error, E_FAIL);
        return false;
    }
    return true;
}


bool DoListFolder(duk_context* ctx)
{
    std::string error;
    std::optional<std::vector<std::string>> names = ListFolder(StringAt(ctx, 0), &error);
    if (!names)
    {
        PushError(ctx, "WScript.ListFolder: " + error, E_FAIL);
        return false;
    }
    duk_push_array(ctx);
    for (size_t i = 0; i < names->size(); ++i)
    {
        duk_push_lstring(ctx, (*names)[i].data(), (*names)[i].size());
        // This pops the name and stores it in the array, which lies just below it at -2.
        // Afterwards the array is on top again, ready for the next name and finally as the result.
        duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
    }
    return true;
}


bool DoCreateFolder(duk_context* ctx)
{
    std::string error;
    if (!CreateFolder(StringAt(ctx, 0), &error))
    {
        PushError(ctx, "WScript.CreateFolder: " + error, E_FAIL);
        return false;
    }
    return true;
}


// A member taking a path first: the common checks, the work (false: it pushed an Error), and
// the throw out of a frame that holds no C++ object.
template <bool (*Work)(duk_context*), duk_ret_t Results> duk_ret_t PathMember(duk_context* ctx)
{
    QUIT_CHECK(ctx);
    // The path must already be a string, so the work functions can read index 0 without a check. A
    // wrong type throws here, before they build any C++ object.
    duk_require_string(ctx, 0);
    if (!Work(ctx))
        return duk_throw(ctx);
    // Results is 1 for members whose work leaves a value on the stack and 0 for those that return
    // undefined.
    return Results;
}

duk_ret_t ArgumentItem(duk_context* ctx)
{
    const auto& arguments = ScriptHost::Of(ctx).Arguments();
    double index = duk_require_number(ctx, 0);
    // With two arguments 0 and 1 are accepted, while 2 and -1 throw a RangeError.
    if (!(index >= 0 && index < static_cast<double>(arguments.size())))
    {
        duk_push_error_object(ctx, DUK_ERR_RANGE_ERROR,
                              "WScript.Arguments.Item: no argument %d (there are %d)",
                              static_cast<int>(index), static_cast<int>(arguments.size()));
        return duk_throw(ctx);
    }
    // A fraction is cut, so 1.7 reads item 1.
    const std::string& text = arguments[static_cast<size_t>(index)];
    duk_push_lstring(ctx, text.data(), text.size());
    return 1;
}

duk_ret_t ArgumentCount(duk_context* ctx)
{
    duk_push_uint(ctx, static_cast<duk_uint_t>(ScriptHost::Of(ctx).Arguments().size()));
    return 1;
}

void PutFunction(duk_context* ctx, const char* name, duk_c_function function, duk_idx_t nargs)
{
    // The target object must be on top of the stack on entry. The function is pushed over it,
    // which puts the object at -2, and the store pops the function again.
    duk_push_c_function(ctx, function, nargs);
    duk_put_prop_string(ctx, -2, name);
}
} // namespace

void InstallWScript(duk_context* ctx)
{
    ScriptHost& host = ScriptHost::Of(ctx);
    // This object stays on the stack through the whole function and becomes the global WScript at
    // the end, so everything between must leave the stack balanced.
    duk_push_object(ctx);
    PutFunction(ctx, "Echo", Echo, DUK_VARARGS);
    PutFunction(ctx, "Sleep", Sleep, 1);
    PutFunction(ctx, "Quit", Quit, 1);
    PutFunction(ctx, "ConnectObject", ConnectObject, 2);
    PutFunction(ctx, "Click", Click, 1);
    PutFunction(ctx, "ReadTextFile", PathMember<DoReadTextFile, 1>, 2);
    PutFunction(ctx, "WriteTextFile", PathMember<DoWriteTextFile, 0>, 3);
    PutFunction(ctx, "ListFolder", PathMember<DoListFolder, 1>, 1);
    PutFunction(ctx, "CreateFolder", PathMember<DoCreateFolder, 0>, 1);

    // As in the Windows Script Host: the script's full path and its file name, so that a
    // script can find the files that come with it.
    std::filesystem::path script(host.ScriptName());
    std::error_code error;
    // The error_code form does not throw; on failure the name is kept as given. From the folder
    // /w, "sub/../a.js" becomes "/w/a.js".
    std::filesystem::path full = std::filesystem::absolute(script, error);
    std::string fullName = error ? script.string() : full.lexically_normal().string();
    duk_push_lstring(ctx, fullName.data(), fullName.size());
    duk_put_prop_string(ctx, -2, "ScriptFullName");
    std::string fileName = script.filename().string();
    duk_push_lstring(ctx, fileName.data(), fileName.size());
    duk_put_prop_string(ctx, -2, "ScriptName");

    // Arguments is an ordinary object and not an array, so its length is set by hand. A script can
    // read Arguments[0] or call Arguments.Item(0), which alone checks the range.
    duk_push_object(ctx); // Arguments
    const auto& arguments = host.Arguments();
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        duk_push_lstring(ctx, arguments[i].data(), arguments[i].size());
        duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
    }
    duk_push_uint(ctx, static_cast<duk_uint_t>(arguments.size()));
    duk_put_prop_string(ctx, -2, "length");
    PutFunction(ctx, "Item", ArgumentItem, 1);
    PutFunction(ctx, "Count", ArgumentCount, 0);
    // Arguments is complete and moves into WScript, which is on top again for the last store.
    duk_put_prop_string(ctx, -2, "Arguments");
    duk_put_global_string(ctx, "WScript");
}
} // namespace script
