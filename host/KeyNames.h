// Key names of the command language ("Enter", "Ctrl+End", "a") and the virtual keys they
// stand for.
#pragma once

#include "platform/win/wintypes.h"

#include <optional>
#include <string>
#include <vector>

namespace host
{
struct KeyChord
{
    std::vector<UINT> modifiers; // VK_CONTROL, VK_SHIFT, VK_MENU, held in this order
    UINT vk = 0;
};

// "Enter", "Tab", "Backspace", "Delete", "Left", "Right", "Up", "Down", "Home", "End",
// "PageUp", "PageDown", "Escape", "Insert", "Space", "F1".."F12", a letter or a digit; any of
// them after "Ctrl+", "Shift+" or "Alt+" prefixes. Names compare without regard to case.
std::optional<KeyChord> ParseKey(const std::string& name);
// The names ParseKey knows, for help texts.
std::string KnownKeyNames();
} // namespace host
