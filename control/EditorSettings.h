// What the control's properties make of its editor window: the window style, the face name
// and height of the default character format, and the line cap while scrolling is off.
#pragma once

#include "platform/richedit/richedit.h"
#include "platform/win/wintypes.h"

// Whether the editor window is made with the control's window or again by a property change.
enum class EditCreation
{
    First,
    Recreation,
};

// WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE, with the scroll bits and the frame of the
// FrameStyle (0 none, 1 WS_BORDER, 2 WS_THICKFRAME, 3 WS_DLGFRAME, 4 ES_SUNKEN, anything else
// WS_BORDER). Without scrolling ES_AUTOVSCROLL stays only at the first creation.
DWORD EditStyleFor(BOOL bScrollEnabled, short nFrameStyle, EditCreation creation);

// Copies a code-page face name into the LF_FACESIZE field: at most 31 bytes and the zero, cut
// before a double-byte character that would not fit whole (and before a lead byte without its
// trail byte), so the field never ends inside a character.
void FaceNameFor(const char* pszName, char (&szFace)[LF_FACESIZE]);

// The point size the editor is given for a FontSize: the value itself within 1..1638 points.
// A FontSize of 0 or less is taken as 1 point (so neither the character height nor the line cap
// divides by or becomes zero or negative), and above 1638 points (0x7FFF twips) as 1638.
LONG EffectivePointSize(LONG nFontSize);

// The character height in twips for a FontSize (EffectivePointSize x 20).
LONG CharHeightFor(LONG nFontSize);

// The line cap for a formatting rectangle's bottom edge: bottom / points x 50/89 (a line taken as
// 1.78 pixels per point), in floating point, truncated toward zero; never below 0.
int LineCapFor(LONG nBottom, LONG nFontSize);
