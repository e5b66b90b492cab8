// EditorView: what `show` prints of the control's editor window: its lines with the caret and
// the selection marked, and the RTF the control would save.
#pragma once

#include "platform/win/wintypes.h"

#include <optional>
#include <string>
#include <vector>

namespace host
{
// The editor's lines (as laid out), each "N| text" in UTF-8, after a first line that gives the
// line count and where the caret or the selection is. The caret is marked with '|' in its
// line; a selection with '[' at its start and ']' at its end.
std::vector<std::string> EditorLinesMarked(HWND editor);
// The editor's document as RTF (EM_STREAMOUT, SF_RTF): what saving it writes, code page bytes.
std::string EditorRtf(HWND editor);
// The text of one laid-out line in UTF-16, without its line end.
std::u16string EditorLine(HWND editor, LRESULT line);
} // namespace host

namespace host
{
// The editor window and how much text it holds, taken before and after a change.
struct EditorSnapshot
{
    HWND window = nullptr;
    LRESULT textLength = 0;
};
EditorSnapshot TakeEditorSnapshot(HWND editor);
// When the change of `property` put a new editor window in place of the old one: a note that
// says so, and whether the text went with the old window; nothing otherwise.
std::optional<std::string> RecreationNotice(const std::string& property,
                                            const EditorSnapshot& before,
                                            const EditorSnapshot& after);
} // namespace host
