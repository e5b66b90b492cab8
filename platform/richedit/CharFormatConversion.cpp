// Character formats between the CHARFORMAT structures and the engine's formats.
#include "platform/richedit/CharFormatConversion.h"

#include "platform/richedit/BufferCopy.h"
#include "platform/win/codepage.h"

#include <algorithm>
#include <cstring>

namespace richedit
{
// Translates character formats in both directions, with the structure size choosing between narrow
// and wide names and between the short and the extended layout. Fields up to the face name sit at
// the same offsets in all four, so they are reached through CHARFORMATA. Neither direction checks
// the size, so callers must pass it through ValidCharFormatSize first. Filling takes the size as
// an argument and leaves cbSize unwritten, while reading relies on the cbSize in the structure.
void FillCharFormat(const CharFormat& f, DWORD mask, void* out, UINT cbSize, UINT codePage)
{
    // The common head of all four layouts.
    auto* head = static_cast<CHARFORMATA*>(out);
    head->dwMask = mask;
    DWORD effects = EffectsOf(f);
    head->yHeight = f.sizeTwips;
    head->yOffset = 0;
    head->crTextColor = f.autoColor ? 0 : f.color;
    head->bCharSet = f.charset;
    head->bPitchAndFamily = 0;
    const bool wide = cbSize == sizeof(CHARFORMATW) || cbSize == sizeof(CHARFORMAT2W);
    if (wide)
    {
        auto* w = static_cast<CHARFORMATW*>(out);
        // One unit is kept for the NUL: with LF_FACESIZE at 32, a 40-unit name is cut to 31.
        const size_t n = std::min<size_t>(f.face.size(), LF_FACESIZE - 1);
        std::copy(f.face.begin(), f.face.begin() + n, w->szFaceName);
        w->szFaceName[n] = 0;
    }
    else
    {
        // The name is converted before it is cut, because its length in bytes can exceed its
        // length in UTF-16 units.
        const std::string face = platform::FromUtf16(f.face, codePage);
        CopyOut(face, head->szFaceName, LF_FACESIZE, codePage);
    }
    if (cbSize == sizeof(CHARFORMAT2A))
    {
        auto* c2 = static_cast<CHARFORMAT2A*>(out);
        c2->wWeight = f.bold ? 700 : 400;
        c2->crBackColor = f.hasHighlight ? f.highlight : 0;
        if (!f.hasHighlight)
            effects |= CFE_AUTOBACKCOLOR;
    }
    else if (cbSize == sizeof(CHARFORMAT2W))
    {
        auto* c2 = static_cast<CHARFORMAT2W*>(out);
        c2->wWeight = f.bold ? 700 : 400;
        c2->crBackColor = f.hasHighlight ? f.highlight : 0;
        if (!f.hasHighlight)
            effects |= CFE_AUTOBACKCOLOR;
    }
    // Written last, since the extended layouts may have added CFE_AUTOBACKCOLOR.
    head->dwEffects = effects;
}

bool ValidCharFormatSize(UINT cbSize)
{
    return cbSize == sizeof(CHARFORMATA) || cbSize == sizeof(CHARFORMATW) ||
           cbSize == sizeof(CHARFORMAT2A) || cbSize == sizeof(CHARFORMAT2W);
}

FormatChange ReadCharFormat(const void* in, UINT codePage)
{
    const auto* head = static_cast<const CHARFORMATA*>(in);
    FormatChange change;
    change.mask = head->dwMask;
    change.effects = head->dwEffects;
    const bool two = head->cbSize == sizeof(CHARFORMAT2A) || head->cbSize == sizeof(CHARFORMAT2W);
    if (!two)
        change.mask &= CFM_ALL; // CHARFORMAT has no room for the CHARFORMAT2 fields
    // A zero or negative height becomes 1 twip. Values are read whatever the mask says; the mask
    // alone tells which of them count.
    change.values.sizeTwips = std::clamp<LONG>(head->yHeight, 1, yHeightCharPtsMost * 20);
    change.values.color = head->crTextColor;
    change.values.charset = head->bCharSet;
    if (head->cbSize == sizeof(CHARFORMATW) || head->cbSize == sizeof(CHARFORMAT2W))
    {
        const auto* w = static_cast<const CHARFORMATW*>(in);
        size_t n = 0;
        // The scan stops at the array's end, so a name that fills all the units without a NUL is
        // still read within bounds.
        while (n < LF_FACESIZE && w->szFaceName[n])
            ++n;
        change.values.face.assign(w->szFaceName, n);
    }
    else
    {
        const size_t n = strnlen(head->szFaceName, LF_FACESIZE);
        change.values.face = platform::ToUtf16(std::string_view(head->szFaceName, n), codePage);
    }
    if (head->cbSize == sizeof(CHARFORMAT2A))
        change.values.highlight = static_cast<const CHARFORMAT2A*>(in)->crBackColor;
    else if (head->cbSize == sizeof(CHARFORMAT2W))
        change.values.highlight = static_cast<const CHARFORMAT2W*>(in)->crBackColor;
    // CFM_WEIGHT lies outside CFM_ALL, so it survives only for the extended layouts, and the casts
    // below rely on that.
    if (change.mask & CFM_WEIGHT)
    {
        const WORD weight = head->cbSize == sizeof(CHARFORMAT2A)
                                ? static_cast<const CHARFORMAT2A*>(in)->wWeight
                                : static_cast<const CHARFORMAT2W*>(in)->wWeight;
        change.mask |= CFM_BOLD;
        // The weight overrides the caller's own bold bit: 600 sets bold, 500 clears it even if
        // CFE_BOLD was given.
        change.effects = (change.effects & ~CFE_BOLD) | (weight >= 550 ? CFE_BOLD : 0);
    }
    return change;
}
} // namespace richedit
