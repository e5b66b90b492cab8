// The platform's visual-styles library: "UxTheme.dll" as a built-in module that draws the parts
// of the button and progress classes in a flat light look. It is not there until registered, so
// that a module finds the platform without visual styles unless a host (or a test) asks for
// them.
#pragma once

#include "platform/win/wintypes.h"

namespace platform
{
// Registers "UxTheme.dll" with its entry points OpenThemeData, CloseThemeData,
// DrawThemeBackground, DrawThemeText, EnableThemeDialogTexture and DrawThemeParentBackground.
// A module loading the library afterwards gets this one.
WINAPI_EXPORT void RegisterThemeLibrary();
// Removes the registration (a module that loaded the library keeps it loaded).
WINAPI_EXPORT void UnregisterThemeLibrary();
} // namespace platform
