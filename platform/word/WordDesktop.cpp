// A person's use of a visible Word, on the instances the automation objects share.
#include "platform/word/WordDesktop.h"

#include "platform/word/WordActions.h"
#include "platform/word/WordErrors.h"

#include "platform/win/codepage.h"

#include <algorithm>

namespace platform::word::person
{
namespace
{
Outcome Fail(Failure failure, std::string message)
{
    return Outcome{failure, std::move(message)};
}

std::string FileNameOf(const std::string& path)
{
    // Either separator counts: "C:\docs/a.doc" gives "a.doc". A path without one is returned
    // whole.
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool Seen(const Instance& instance)
{
    return instance.running && instance.visible;
}

// The visible Word with that index; an Outcome saying why not otherwise.
std::shared_ptr<Instance> FindWord(int word, Outcome& why)
{
    // Tells the two failures apart: some Word is visible but has another number, or none is
    // visible at all.
    bool anySeen = false;
    for (const auto& instance : StartedInstances())
    {
        if (!Seen(*instance))
            continue;
        // The number is the instance's id, not its place in the list, and is the one VisibleWords
        // reports as index. Hidden or ended instances were skipped above, so their ids are not
        // found.
        if (instance->id == word)
            return instance;
        anySeen = true;
    }
    why = anySeen ? Fail(Failure::NoSuchWord, "there is no visible Word " + std::to_string(word))
                  : Fail(Failure::NoVisibleWord, "no Word is visible");
    return nullptr;
}

// The active document of the visible Word with that index.
std::shared_ptr<DocumentState> FindDocument(int word, Outcome& why)
{
    std::shared_ptr<Instance> instance = FindWord(word, why);
    if (!instance)
        return nullptr;
    if (instance->documents.empty())
    {
        why = Fail(Failure::NoDocument, "Word " + std::to_string(word) + " has no document open");
        return nullptr;
    }
    // The last document in the list counts as the active one; VisibleWords marks the same one.
    return instance->documents.back();
}

bool ToText(const std::string& text, std::u16string& out, Outcome& why)
{
    if (text.empty())
    {
        why = Fail(Failure::BadText, "the text is empty");
        return false;
    }
    // Strict conversion: bytes that are invalid in the code page make the whole request fail
    // before the document is changed.
    if (!TryToUtf16(text, CP_ACP, out, InvalidInput::Fail))
    {
        why = Fail(Failure::BadText,
                   "the text is not text of code page " + std::to_string(GetACP()));
        return false;
    }
    return true;
}

// Word's message on one line.
std::string OneLine(std::string text)
{
    // Each pass turns one CR LF into one space, so the loop ends when no pair is left; a lone CR
    // or LF stays.
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;)
        text.replace(at, 2, " ");
    return text;
}

Outcome SaveWhereItIs(DocumentState& doc)
{
    if (doc.readOnly)
        return Fail(Failure::ReadOnly, doc.fullName + " was opened read-only and cannot be saved "
                                                      "there");
    try
    {
        // Only WordError becomes an Outcome; other exceptions pass on to the caller.
        SaveDocument(doc, doc.fullName);
    }
    catch (const WordError& e)
    {
        return Fail(Failure::WordError, OneLine(e.description));
    }
    return Outcome{Failure::None, "saved " + doc.fullName};
}

// Saves or refuses, as `unsaved` says, before the documents close.
Outcome BeforeClosing(const std::vector<std::shared_ptr<DocumentState>>& docs, Unsaved unsaved)
{
    // With Refuse, the names of all modified documents are gathered into one message, such as
    // "a.doc, b.doc". With Save, the first failure stops the loop: documents before it are already
    // saved, but none has been closed. Any other choice lets the changes go, since the callers
    // then close without saving.
    std::string modified;
    for (const auto& doc : docs)
    {
        if (doc->saved)
            continue;
        if (unsaved == Unsaved::Save)
        {
            if (Outcome saved = SaveWhereItIs(*doc); !saved)
                return saved;
        }
        else if (unsaved == Unsaved::Refuse)
            modified += (modified.empty() ? "" : ", ") + FileNameOf(doc->fullName);
    }
    if (!modified.empty())
        return Fail(Failure::NotSaved, modified + " has changes that are not saved");
    return Outcome{};
}
} // namespace

std::vector<WordWindow> VisibleWords()
{
    std::vector<WordWindow> words;
    for (const auto& instance : StartedInstances())
    {
        if (!Seen(*instance))
            continue;
        WordWindow window;
        window.index = instance->id;
        window.caption = FromUtf16(instance->caption, CP_ACP);
        for (const auto& doc : instance->documents)
            window.documents.push_back(
                DocumentView{FileNameOf(doc->fullName), doc->fullName, doc->saved,
                             doc == instance->documents.back()});
        words.push_back(std::move(window));
    }
    return words;
}

Outcome Type(int word, const std::string& text, TypeAt where)
{
    Outcome why;
    std::shared_ptr<DocumentState> doc = FindDocument(word, why);
    std::u16string typed;
    if (!doc || !ToText(text, typed, why))
        return why;
    const LONG length = doc->content->Length();
    // The stored selection may lie beyond the present text, so it is brought into range, with the
    // end never before the start: for length 10, a selection of 12 to 15 becomes 10 to 10.
    const LONG start = std::clamp<LONG>(doc->selectionStart, 0, length);
    CHARRANGE at{start, std::clamp<LONG>(doc->selectionEnd, start, length)};
    if (where == TypeAt::End)
    {
        LONG end = length;
        // For the text "abc" and a final mark the length is 4 and the insertion point becomes 3.
        const std::u16string all = doc->content->Text();
        if (!all.empty() && all.back() == u'\r')
            --end; // the final paragraph mark stays last
        at = CHARRANGE{end, end};
    }
    const LONG typedEnd = ReplaceText(*doc, at, typed);
    // ReplaceText leaves the new text selected; collapsing the selection to its end lets the next
    // typing follow it instead of overwriting it. Two characters typed at 3 leave the selection at
    // 5 to 5.
    doc->selectionStart = doc->selectionEnd = typedEnd;
    // The count is in UTF-16 units, so a character outside the basic plane counts as two.
    return Outcome{Failure::None, "typed " + std::to_string(typed.size()) + " characters into " +
                                      FileNameOf(doc->fullName)};
}

Outcome Replace(int word, const std::string& what, const std::string& with)
{
    Outcome why;
    std::shared_ptr<DocumentState> doc = FindDocument(word, why);
    std::u16string find;
    std::u16string replacement;
    if (!doc || !ToText(what, find, why))
        return why;
    // ToText refuses empty text, so an empty replacement skips it and the found text is simply
    // deleted.
    if (!with.empty() && !ToText(with, replacement, why))
        return why;
    CHARRANGE found{};
    // Searches forward from the start, matching case and also inside words. Only the first match
    // is replaced, wherever the selection is.
    if (!doc->content->Find(find, CHARRANGE{0, doc->content->Length()}, true, true, false, found))
        return Fail(Failure::NotFound, "\"" + what + "\" is not in " + FileNameOf(doc->fullName));
    ReplaceText(*doc, found, replacement);
    return Outcome{Failure::None, "replaced \"" + what + "\" by \"" + with + "\" in " +
                                      FileNameOf(doc->fullName)};
}

Outcome Save(int word)
{
    Outcome why;
    std::shared_ptr<DocumentState> doc = FindDocument(word, why);
    if (!doc)
        return why;
    return SaveWhereItIs(*doc);
}

Outcome Close(int word, Unsaved unsaved)
{
    Outcome why;
    std::shared_ptr<Instance> instance = FindWord(word, why);
    // When FindWord fails, its reason stays in why and is returned below; otherwise FindDocument
    // can still fail because no document is open.
    std::shared_ptr<DocumentState> doc = instance ? FindDocument(word, why) : nullptr;
    if (!doc)
        return why;
    if (Outcome ready = BeforeClosing({doc}, unsaved); !ready)
        return ready;
    const std::string name = FileNameOf(doc->fullName);
    // BeforeClosing has already saved or refused, so no second save is asked for here.
    CloseDocument(*instance, *doc, false);
    return Outcome{Failure::None, "closed " + name};
}

Outcome Quit(int word, Unsaved unsaved)
{
    Outcome why;
    std::shared_ptr<Instance> instance = FindWord(word, why);
    if (!instance)
        return why;
    // All documents are checked before the first one closes, so a refusal or a failed save leaves
    // the Word running with every document still open.
    if (Outcome ready = BeforeClosing(instance->documents, unsaved); !ready)
        return ready;
    // Passing false matters: changes still unsaved at this point are ones the caller chose to
    // drop.
    QuitInstance(*instance, false);
    return Outcome{Failure::None, "Word " + std::to_string(word) + " quit"};
}
} // namespace platform::word::person
