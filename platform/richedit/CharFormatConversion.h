// Character formats between the CHARFORMAT structures of the messages (CHARFORMATA/W,
// CHARFORMAT2A/W) and the engine's CharFormat and FormatChange.
#pragma once

#include "platform/richedit/TextDocument.h"
#include "platform/richedit/richedit.h"

namespace richedit
{
// True for the cbSize of one of the four structures.
bool ValidCharFormatSize(UINT cbSize);
// Fills the structure of cbSize at out from f with dwMask mask; narrow face names in codePage.
void FillCharFormat(const CharFormat& f, DWORD mask, void* out, UINT cbSize, UINT codePage);
// The change a structure asks for (its cbSize valid): CHARFORMAT has no room for the
// CHARFORMAT2 fields; CFM_WEIGHT sets bold from the weight.
FormatChange ReadCharFormat(const void* in, UINT codePage);
} // namespace richedit
