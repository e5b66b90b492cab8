// The \fcharset values of RTF font tables and the code pages their text is written in.
#pragma once

#include "platform/win/wintypes.h"

namespace richedit
{
constexpr int kCharsetAnsi = 0;
constexpr int kCharsetDefault = 1;
constexpr int kCharsetSymbol = 2;
constexpr int kCharsetHangul = 129;
constexpr UINT kCodePageSymbol = 42;

// The code page of text in a font of this charset; ansiCodePage for DEFAULT (1) and for
// charsets the table does not know.
UINT CodePageForCharset(int charset, UINT ansiCodePage);
// The charset whose text is in this code page (the first one the table lists for it), or
// kCharsetDefault when none is.
int CharsetForCodePage(UINT codePage);
} // namespace richedit
