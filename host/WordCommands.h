// WordCommands: the host's `word` commands, the person at the screen using a visible Word
// (such as the one ModifyWithWord leaves to the user): list the Words, type, replace, save,
// close, quit. N is a Word's number as `word list` shows it.
#pragma once

#include "host/Terminal.h"

#include <string>
#include <vector>

namespace host
{
// Runs one `word` command; `rest` is the line after "word". Prints what was done, or an
// error that says what is wrong.
void RunWordCommand(const std::string& rest, Terminal& terminal);

// The help lines of the `word` commands ("  word list  ...").
std::vector<std::string> WordCommandHelp();
} // namespace host
