// The control's trace lines: one info line on the module's logger (when it exists), as a text
// or formatted printf-style.
#pragma once

void LogInfo(const char* text);
void LogInfoFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
