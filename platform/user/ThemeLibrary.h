// The platform's visual-styles library: "UxTheme.dll" as a built-in module that draws the parts
// of the button and progress classes in a flat light look. It is not there until registered, so
// that a module finds the platform without visual styles unless a host (or a test) asks for
// them.
#pragma once

namespace platform
{
// Registers "UxTheme.dll" with its entry points OpenThemeData, CloseThemeData,
// DrawThemeBackground, DrawThemeText, EnableThemeDialogTexture and DrawThemeParentBackground.
// A module loading the library afterwards gets this one.
void RegisterThemeLibrary();
// Removes the registration (a module that loaded the library keeps it loaded).
void UnregisterThemeLibrary();
} // namespace platform
