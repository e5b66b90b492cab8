// The visual-styles interface ("UxTheme.dll"): the theme handle, the dialog-texture flags and
// the parts and states of the button and progress classes. A module loads the library at run
// time and looks its entry points up by name; the platform has none until one is registered
// (platform/user/ThemeLibrary.h offers its own).
#pragma once

#include "platform/win/wintypes.h"

// HTHEME, the theme handle, is declared with the other handles (platform/win/wintypes.h).

// EnableThemeDialogTexture flags.
#define ETDT_DISABLE 0x00000001
#define ETDT_ENABLE 0x00000002
#define ETDT_USETABTEXTURE 0x00000004
#define ETDT_ENABLETAB (ETDT_ENABLE | ETDT_USETABTEXTURE)

// Class "BUTTON": the push button part and its states.
#define BP_PUSHBUTTON 1
#define BP_RADIOBUTTON 2
#define BP_CHECKBOX 3
#define PBS_NORMAL 1
#define PBS_HOT 2
#define PBS_PRESSED 3
#define PBS_DISABLED 4
#define PBS_DEFAULTED 5

// Class "PROGRESS": the frame and the fill of a horizontal bar.
#define PP_BAR 1
#define PP_BARVERT 2
#define PP_CHUNK 3
#define PP_CHUNKVERT 4
