// The person at the screen using a visible Word: what its windows show them (each Word, its
// caption and its documents) and what they do there (type, replace, save, close, quit). It
// acts on the same instances that automation clients hold, so their next calls see what the
// person did (Saved, Documents.Count, a Word that has quit). A hidden Word is not seen.
// A person acts on a Word's active document (the one opened last). Texts are in the ANSI
// code page, as the desktop's other texts.
#pragma once

#include "platform/win/wintypes.h"

#include <string>
#include <vector>

namespace platform::word::person
{
struct DocumentView
{
    std::string name; // the file name shown in the window's title
    std::string path; // the full name (a Windows path)
    bool saved = true;
    bool active = false; // the document the person acts on
};

// One visible Word; `index` is the number the person names it by (the instance's number, so
// it stays when another Word goes away).
struct WordWindow
{
    int index = 0;
    std::string caption;
    std::vector<DocumentView> documents; // in the order they were opened
};

// The visible Words that are running, in the order they started.
WINAPI_EXPORT std::vector<WordWindow> VisibleWords();

// What became of an action: done, or why not.
enum class Failure
{
    None,
    NoVisibleWord,  // no visible Word runs at all
    NoSuchWord,     // none of them has that index
    NoDocument,     // that Word has no document open
    BadText,        // empty, or not text of the ANSI code page
    NotFound,       // the text to replace is not in the document
    ReadOnly,       // the document was opened read-only and cannot be saved where it is
    NotSaved,       // closing or quitting would lose changes
    WordError,      // Word refused (a write that failed): its message
};
struct Outcome
{
    Failure failure = Failure::None;
    std::string message; // English, one line; what was done, or why not
    explicit operator bool() const { return failure == Failure::None; }
};

enum class TypeAt
{
    Selection, // replaces the selection (the insertion point after opening: the start)
    End,       // after the last character, before the final paragraph mark
};
// Types the text, in the format of the text where it goes. The insertion point then follows
// the typed text and the document is modified.
WINAPI_EXPORT Outcome Type(int word, const std::string& text, TypeAt where = TypeAt::Selection);

// Replaces the first occurrence of `what` (case-sensitive, anywhere in a word) by `with`,
// keeping the formatting of the text replaced; the selection is then on the new text.
WINAPI_EXPORT Outcome Replace(int word, const std::string& what, const std::string& with);

// Saves the active document where it is, as Document.Save does.
WINAPI_EXPORT Outcome Save(int word);

// What happens to changes not saved when a document closes or Word quits.
enum class Unsaved
{
    Refuse,  // nothing closes; NotSaved names the documents (as a person asked would cancel)
    Save,    // saved first
    Discard, // lost
};
// Closes the active document.
WINAPI_EXPORT Outcome Close(int word, Unsaved unsaved = Unsaved::Refuse);
// Closes every document and ends that Word.
WINAPI_EXPORT Outcome Quit(int word, Unsaved unsaved = Unsaved::Refuse);
} // namespace platform::word::person
