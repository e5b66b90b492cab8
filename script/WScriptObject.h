// The WScript object of the script host:
//   WScript.Echo(a, b, ...)         prints its arguments joined by blanks, one line
//   WScript.Arguments               the arguments after the script's name: Item(i), Count(),
//                                   length, [i]
//   WScript.Sleep(ms)               waits on the platform clock while the windows get their
//                                   messages (events fire meanwhile)
//   WScript.Quit([code])            ends the script with that exit status (default 0)
//   WScript.ConnectObject(obj, "p_")  binds p_<Event> of obj's source interface
//   WScript.ReadTextFile(path[, encoding])         the whole file's text
//   WScript.WriteTextFile(path, text[, encoding])  writes (replaces) the file
//       encoding "utf-8" (default) or "cp949"
//   WScript.ListFolder(path)        the names in a folder, sorted; sub-folders end in '\'
//   WScript.CreateFolder(path)      creates a folder and its parents
//   WScript.Click(control)          a left click into a control's editor window, as the
//                                   person at the screen gives it
#pragma once

#include <duktape.h>

namespace script
{
void InstallWScript(duk_context* ctx);
} // namespace script
