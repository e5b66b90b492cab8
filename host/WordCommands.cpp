// The `word` commands of the terminal host, on the platform's person interface of Word.
#include "host/WordCommands.h"

#include "host/ValueText.h"
#include "platform/win/codepage.h"
#include "platform/word/WordDesktop.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace host
{
namespace
{
namespace person = platform::word::person;

// One row of the command table, which drives both dispatch and help. RunWordCommand finds the row
// by name and calls run with that name and the rest of the line; WordCommandHelp prints usage and
// summary. A handler checks its arguments, makes one call on the person interface and hands the
// outcome to Report, except that List prints its findings itself. The name is passed on so that
// one handler can serve two commands.
struct Subcommand
{
    const char* name;
    const char* usage;
    const char* summary;
    void (*run)(const std::string& name, const std::string& rest, Terminal& terminal);
};

// Prints the message for the reader and also tells the terminal that the command failed; printing
// alone would not report the failure.
void Error(Terminal& terminal, const std::string& text)
{
    terminal.Print("error: " + text);
    terminal.ReportFailure(text);
}

// Captions, names, paths and messages come from the person interface in the ANSI code page, while
// the terminal takes UTF-8. AnsiOf does the opposite for text going to Word.
std::string Shown(const std::string& ansi)
{
    return platform::AnsiToUtf8(ansi);
}

// Splits "N REST" into the Word's number and the rest of the line; prints the error and gives
// nothing when N is not a number.
std::optional<int> WordNumber(const std::string& command, const std::string& rest,
                              std::string* after, Terminal& terminal)
{
    const std::string text = Trim(rest);
    const size_t space = text.find_first_of(" \t");
    // Without a blank, space is npos and substr takes the whole text, so "3" gives the number "3"
    // and an empty remainder.
    const std::string number = text.substr(0, space);
    *after = space == std::string::npos ? "" : text.substr(space + 1);
    int n = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
    // The whole token must be consumed: "2x" stops at the x and is refused, as is a number too
    // large for int. Zero and negative numbers do pass, since only the form is checked here, not
    // whether such a Word exists.
    if (number.empty() || ec != std::errc() || end != number.data() + number.size())
    {
        Error(terminal, "word " + command + ": N is the number of a Word as 'word list' shows it" +
                            (number.empty() ? std::string() : ", not '" + number + "'"));
        return std::nullopt;
    }
    return n;
}

// Prints what the person's action came to, with a hint where a command helps further.
void Report(const std::string& command, int word, const person::Outcome& outcome,
            Terminal& terminal)
{
    if (outcome)
    {
        terminal.Print("Word " + std::to_string(word) + ": " + Shown(outcome.message));
        return;
    }
    std::string text = "word " + command + ": " + Shown(outcome.message);
    const std::string n = std::to_string(word);
    // The hints name commands that can resolve the failure. For "close" on Word 2 with unsaved
    // changes the text ends with "('word save 2' first, or 'word close 2 save' or 'word close 2
    // discard')"; that form fits only close and quit, which accept those words.
    switch (outcome.failure)
    {
    case person::Failure::NoVisibleWord:
        text += " (the control's ModifyWithWord starts one that is)";
        break;
    case person::Failure::NoSuchWord:
        text += " ('word list' shows the visible Words)";
        break;
    case person::Failure::NotSaved:
        text += " ('word save " + n + "' first, or 'word " + command + " " + n +
                " save' or 'word " + command + " " + n + " discard')";
        break;
    default:
        break;
    }
    Error(terminal, text);
}

// Takes no Word number, so anything after "list" is refused rather than ignored. Having no visible
// Word is a normal answer, not an error.
void List(const std::string&, const std::string& rest, Terminal& terminal)
{
    if (!Trim(rest).empty())
    {
        Error(terminal, "usage: word list");
        return;
    }
    const std::vector<person::WordWindow> words = person::VisibleWords();
    if (words.empty())
        terminal.Print("no Word is visible");
    for (const person::WordWindow& word : words)
    {
        const size_t count = word.documents.size();
        terminal.Print("Word " + std::to_string(word.index) + " \"" + Shown(word.caption) + "\": " +
                       (count == 0 ? std::string("no document")
                                   : std::to_string(count) + (count == 1 ? " document" : " documents")));
        // Gives one indented line per document: name, path, "saved" or "modified", and "(active)"
        // where it applies.
        for (const person::DocumentView& doc : word.documents)
            terminal.Print("  " + Shown(doc.name) + "  " + Shown(doc.path) + "  " +
                           (doc.saved ? "saved" : "modified") + (doc.active ? "  (active)" : ""));
    }
}

// Shared body of type and append, which differ only in where the text goes. All checks come before
// person::Type, so a refused line types nothing.
void TypeWith(person::TypeAt where, const std::string& command, const std::string& rest,
              Terminal& terminal)
{
    std::string after;
    std::optional<int> word = WordNumber(command, rest, &after, terminal);
    if (!word)
        return;
    std::string why;
    std::optional<std::string> text = TextOfRest(after, &why);
    if (!text)
    {
        Error(terminal, "word " + command + ": " + why);
        return;
    }
    // Text can be parsed without error and still be empty, for instance when nothing follows N;
    // that gets the usage line instead of an empty typing action.
    if (text->empty())
    {
        Error(terminal, "usage: word " + command + " N TEXT");
        return;
    }
    // Word is given ANSI text, so the conversion has to succeed before anything is typed;
    // otherwise why holds the reason to print.
    std::optional<std::string> ansi = AnsiOf(*text, &why);
    if (!ansi)
    {
        Error(terminal, "word " + command + ": " + why);
        return;
    }
    Report(command, *word, person::Type(*word, *ansi, where), terminal);
}

void Type(const std::string& command, const std::string& rest, Terminal& terminal)
{
    TypeWith(person::TypeAt::Selection, command, rest, terminal);
}

void Append(const std::string& command, const std::string& rest, Terminal& terminal)
{
    TypeWith(person::TypeAt::End, command, rest, terminal);
}

void Replace(const std::string& command, const std::string& rest, Terminal& terminal)
{
    std::string after;
    std::optional<int> word = WordNumber(command, rest, &after, terminal);
    if (!word)
        return;
    std::string why;
    std::optional<std::vector<Token>> tokens = SplitTokens(after, &why);
    if (!tokens)
    {
        Error(terminal, "word replace: " + why);
        return;
    }
    // Exactly two tokens are needed, so texts with blanks must be quoted. OLD may not be empty, as
    // there would be nothing to find, but NEW may: 'word replace 1 draft ""' removes the first
    // "draft".
    if (tokens->size() != 2 || (*tokens)[0].text.empty())
    {
        Error(terminal, "usage: word replace N OLD NEW (quote a text with blanks; \"\" for none)");
        return;
    }
    std::optional<std::string> what = AnsiOf((*tokens)[0].text, &why);
    // NEW is converted only if OLD was, so why keeps the reason of the first failure and the
    // single test of with covers both conversions.
    std::optional<std::string> with = what ? AnsiOf((*tokens)[1].text, &why) : std::nullopt;
    if (!with)
    {
        Error(terminal, "word replace: " + why);
        return;
    }
    Report(command, *word, person::Replace(*word, *what, *with), terminal);
}

void Save(const std::string& command, const std::string& rest, Terminal& terminal)
{
    std::string after;
    std::optional<int> word = WordNumber(command, rest, &after, terminal);
    if (!word)
        return;
    // Extra text, such as a file name, is refused before saving, because the document is saved
    // only where it already is.
    if (!Trim(after).empty())
    {
        Error(terminal, "usage: word save N");
        return;
    }
    Report(command, *word, person::Save(*word), terminal);
}

// close and quit: N and what to do with changes not saved.
void Ending(const std::string& command, const std::string& rest, Terminal& terminal)
{
    std::string after;
    std::optional<int> word = WordNumber(command, rest, &after, terminal);
    if (!word)
        return;
    const std::string how = Trim(after);
    // Without a further word, unsaved changes make the action fail rather than get lost; Report
    // then explains the two ways on. The words "save" and "discard" must match exactly, in lower
    // case.
    person::Unsaved unsaved = person::Unsaved::Refuse;
    if (how == "save")
        unsaved = person::Unsaved::Save;
    else if (how == "discard")
        unsaved = person::Unsaved::Discard;
    else if (!how.empty())
    {
        Error(terminal, "usage: word " + command + " N [save|discard]");
        return;
    }
    // The table sends both "close" and "quit" here, so the command name decides; any name other
    // than "close" would quit the Word.
    Report(command, *word,
           command == "close" ? person::Close(*word, unsaved) : person::Quit(*word, unsaved),
           terminal);
}

// The order of the rows is the order in the help and in the list of names that RunWordCommand
// prints. A new command needs only its handler and a row here.
const Subcommand kSubcommands[] = {
    {"list", "word list", "the visible Words (N) and their documents", &List},
    {"type", "word type N TEXT", "type at Word N's insertion point (quoted as for 'type')", &Type},
    {"append", "word append N TEXT", "type at the end of Word N's document", &Append},
    {"replace", "word replace N OLD NEW", "replace the first OLD (exact case) by NEW", &Replace},
    {"save", "word save N", "save Word N's document where it is", &Save},
    {"close", "word close N [save|discard]", "close Word N's document (changes: refused, unless "
                                             "told)", &Ending},
    {"quit", "word quit N [save|discard]", "quit Word N", &Ending},
};
} // namespace

void RunWordCommand(const std::string& rest, Terminal& terminal)
{
    const std::string text = Trim(rest);
    const size_t space = text.find_first_of(" \t");
    const std::string name = text.substr(0, space);
    // Only the one blank after the name is dropped; the handlers trim or split the remainder
    // themselves.
    const std::string after = space == std::string::npos ? "" : text.substr(space + 1);
    for (const Subcommand& s : kSubcommands)
        if (name == s.name)
        {
            s.run(name, after, terminal);
            return;
        }
    // Reached when no row matched. The names are joined from the table as "list|type|append|...",
    // after "usage: word " when no name was given and after the unknown name otherwise.
    std::string names;
    for (const Subcommand& s : kSubcommands)
        names += std::string(names.empty() ? "" : "|") + s.name;
    Error(terminal, (name.empty() ? std::string("usage: word ") : "unknown word command '" + name +
                                                                    "'; word ") +
                        names + " ... ('help' explains them)");
}

std::vector<std::string> WordCommandHelp()
{
    std::vector<std::string> lines;
    for (const Subcommand& s : kSubcommands)
    {
        std::string usage = s.usage;
        // Pads the usage to 28 characters so that the summaries line up; "word list" gets 19
        // blanks. The max keeps resize from cutting off a usage longer than that.
        usage.resize(std::max<size_t>(usage.size(), 28), ' ');
        lines.push_back("  " + usage + "  " + s.summary);
    }
    return lines;
}
} // namespace host
