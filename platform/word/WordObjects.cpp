// Application, Documents, Document, Selection and Find of the Word substitute.
#include "platform/word/WordObjects.h"

#include "platform/word/WordActions.h"
#include "platform/word/WordFiles.h"
#include "platform/word/WordPrint.h"
#include "platform/word/WordServer.h"

#include "platform/com/combase.h"
#include "platform/win/codepage.h"
#include "platform/win/fileapi.h"
#include "platform/win/paths.h"

#include <strings.h>

namespace platform::word
{
namespace
{
// Word's enumerations used here.
constexpr LONG wdDoNotSaveChanges = 0;
// Also the default when SaveChanges is omitted, so a bare Close or Quit saves like a prompt does.
constexpr LONG wdPromptToSaveChanges = -2;
constexpr LONG wdFindContinue = 1;
constexpr LONG wdReplaceNone = 0;
constexpr LONG wdReplaceOne = 1;
constexpr LONG wdReplaceAll = 2;

// Shared by Document.Close, Documents.Close and Application.Quit. SaveChanges has to stay first,
// since SavesChanges reads position 0 for all three.
const std::vector<const char*>& CloseParams()
{
    static const std::vector<const char*> params = {"SaveChanges", "OriginalFormat",
                                                    "RouteDocument"};
    return params;
}

// Names arrive from the caller as UTF-16, while the file functions and DocumentState::fullName use
// narrow strings.
std::string Narrow(const std::u16string& text)
{
    return FromUtf16(text, CP_ACP);
}

// Whether Close or Quit saves modified documents: SaveChanges asks for it, or asks for a
// prompt, which, with nobody to answer it, saves.
bool SavesChanges(const CallArguments& args)
{
    // Only 0 refuses the save: an omitted argument becomes -2 and saves, and so does any other
    // value, such as -1.
    return args.Long(0, wdPromptToSaveChanges) != wdDoNotSaveChanges;
}

// A caller may still hold a Document, Selection or Find object after its document was closed. The
// shared state is alive then but its content is gone, so each Call checks here before it touches
// doc.content.
void RequireOpen(const DocumentState& doc)
{
    if (doc.closed)
        ThrowWordError(kObjectDeleted);
}

// Searches one document, using the selection stored in DocumentState both as input and as output:
// it says where to search, and a match is written back to it. The Selection object that made this
// one shares that state, so it shows the match at once.
class FindObject : public WordObject
{
public:
    FindObject(std::shared_ptr<Instance> instance, std::shared_ptr<DocumentState> doc)
        : WordObject(std::move(instance), "Find", Members()), m_doc(std::move(doc))
    {
    }

    static const std::vector<Member>& Members()
    {
        // Call reads arguments by their position in this list: 6 is Forward, 7 is Wrap, 9 is
        // ReplaceWith and 10 is Replace. Moving a name means changing those indexes too.
        static const std::vector<Member> members = {
            {"Execute", 0x1BC, DISPATCH_METHOD,
             {"FindText", "MatchCase", "MatchWholeWord", "MatchWildcards", "MatchSoundsLike",
              "MatchAllWordForms", "Forward", "Wrap", "Format", "ReplaceWith", "Replace",
              "MatchKashida", "MatchDiacritics", "MatchAlefHamza", "MatchControl"}},
        };
        return members;
    }

protected:
    // Execute is the only member, so neither the member nor the kind of call is looked at.
    void Call(const Member&, WORD, CallArguments& args, VARIANT* result) override
    {
        // The reference stays valid for the whole call because m_doc shares ownership of the
        // state.
        DocumentState& doc = *m_doc;
        RequireOpen(doc);
        const std::u16string what = args.TextOr(0, u"");
        const bool matchCase = args.Bool(1, false);
        const bool wholeWord = args.Bool(2, false);
        // Refused with an error rather than run as a plain text search, which would report wrong
        // matches. Passing false for these, or leaving them out, is accepted.
        if (args.Bool(3, false) || args.Bool(4, false) || args.Bool(5, false))
            throw ComFailure{E_NOTIMPL}; // wildcards, sounds-like and word forms
        const bool forward = args.Bool(6, true);
        const LONG wrap = args.Long(7, 0);
        const std::u16string with = args.TextOr(9, u"");
        const LONG replace = args.Long(10, wdReplaceNone);

        EngineDocument& content = *doc.content;
        const LONG length = content.Length();
        // Start is clamped first because it is the lower bound for end; std::clamp needs its lower
        // bound to be no greater than its upper one.
        LONG start = std::clamp<LONG>(doc.selectionStart, 0, length);
        LONG end = std::clamp<LONG>(doc.selectionEnd, start, length);
        // A collapsed selection searches from the insertion point on (or back to the start);
        // a range searches within itself. Wrapping goes on with the rest of the document.
        CHARRANGE first = start == end ? (forward ? CHARRANGE{start, length} : CHARRANGE{0, start})
                                       : CHARRANGE{start, end};
        // With 100 characters and the insertion point at 40, a forward search covers 40 to 100
        // and, when wrapping, then 0 to 40. A backward one covers 0 to 40, then 40 to 100.
        std::vector<CHARRANGE> ranges = {first};
        if (wrap == wdFindContinue)
        {
            if (forward)
                ranges.push_back(CHARRANGE{0, start});
            else
                ranges.push_back(CHARRANGE{end, length});
        }
        bool any = false;
        for (CHARRANGE range : ranges)
        {
            // Each pass narrows the range from the side the search comes from, and the loop ends
            // when nothing more is found or the bounds cross.
            CHARRANGE found{};
            while (range.cpMin <= range.cpMax &&
                   content.Find(what, range, forward, matchCase, wholeWord, found))
            {
                any = true;
                LONG foundEnd = found.cpMax;
                if (replace == wdReplaceOne || replace == wdReplaceAll)
                {
                    // The returned end of the new text becomes the end of the selection and the
                    // point where a forward replace-all goes on.
                    foundEnd = ReplaceText(doc, found, with);
                    // Keeps the range's end on the same text after a change of length: a match at
                    // 10 to 13 whose replacement ends at 15 moves an end of 50 to 52.
                    range.cpMax += foundEnd - found.cpMax;
                }
                // Selects the match, or the text put in its place. A search that finds nothing
                // leaves the selection as it was.
                doc.selectionStart = found.cpMin;
                doc.selectionEnd = foundEnd;
                if (replace != wdReplaceAll)
                    break;
                // Going on behind the new text keeps a replacement from being matched again:
                // changing "a" to "aa" would otherwise never finish. Backward, the range ends
                // where the match began, which excludes the new text as well.
                if (forward)
                    range.cpMin = foundEnd;
                else
                    range.cpMax = found.cpMin;
            }
            // The second range is searched only if the first had no match. Its bounds were worked
            // out before any replacement, so they are never used on text whose length has changed.
            if (any)
                break;
        }
        // Finding nothing is an ordinary false result, not an error.
        SetBool(result, any);
    }

private:
    std::shared_ptr<DocumentState> m_doc;
};

// Holds no positions of its own: they live in DocumentState, so all Selection objects of one
// document agree. Each stays tied to the document that was active when it was made, even if
// another is opened later.
class SelectionObject : public WordObject
{
public:
    SelectionObject(std::shared_ptr<Instance> instance, std::shared_ptr<DocumentState> doc)
        : WordObject(std::move(instance), "Selection", Members()), m_doc(std::move(doc))
    {
    }

    static const std::vector<Member>& Members()
    {
        static const std::vector<Member> members = {
            {"Start", 0x3, DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, {}},
            {"End", 0x4, DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, {}},
            {"Find", 0x106, DISPATCH_PROPERTYGET, {}},
            {"SetRange", 0x64, DISPATCH_METHOD, {"Start", "End"}},
        };
        return members;
    }

protected:
    void Call(const Member& member, WORD kind, CallArguments& args, VARIANT* result) override
    {
        DocumentState& doc = *m_doc;
        RequireOpen(doc);
        switch (member.dispid)
        {
        case 0x3:
        case 0x4:
            // Moving one end past the other drags the other along. From 5 to 10, setting Start to
            // 20 gives 20 to 20, and setting End to 3 gives 3 to 3.
            if (kind == DISPATCH_PROPERTYPUT)
            {
                const LONG value = args.PutLong();
                if (member.dispid == 0x3)
                    SetRange(doc, value, std::max(value, doc.selectionEnd));
                else
                    SetRange(doc, std::min(value, doc.selectionStart), value);
                return;
            }
            SetLong(result, member.dispid == 0x3 ? doc.selectionStart : doc.selectionEnd);
            return;
        case 0x106:
            SetObject(result, new FindObject(SharedOwner(), m_doc));
            return;
        case 0x64:
            // An omitted argument keeps that end where it is.
            SetRange(doc, args.Long(0, doc.selectionStart), args.Long(1, doc.selectionEnd));
            return;
        }
    }

private:
    // Word keeps a range inside the document; a start past the end moves the end with it.
    // A range at the start needs no length, so the document is not parsed for it.
    static void SetRange(DocumentState& doc, LONG start, LONG end)
    {
        // Both ends at or before zero collapse to the start, whatever the length.
        if (start <= 0 && end <= 0)
        {
            doc.selectionStart = doc.selectionEnd = 0;
            return;
        }
        // With 100 characters, 150 to 120 becomes 100 to 100, and 40 to 10 becomes 40 to 40: the
        // end is never left before the start.
        const LONG length = doc.content->Length();
        doc.selectionStart = std::clamp<LONG>(start, 0, length);
        doc.selectionEnd = std::clamp<LONG>(end, doc.selectionStart, length);
    }

    std::shared_ptr<DocumentState> m_doc;
};

// One print job in <root>/spool: job-N.pdf with the document's pages, job-N.rtf with the
// document, job-N.txt with the arguments. The arguments that choose pages, copies or a printer
// are recorded, not obeyed: every page is printed once. OutputFileName, when given, gets the
// pages too, before anything is spooled, so that a name Word cannot write to fails the call
// with no job.
void Spool(DocumentState& doc, const CallArguments& args, const Member& member)
{
    // The position of OutputFileName in PrintOut's parameter list in DocumentObject::Members().
    constexpr size_t kOutputFileName = 3;
    const std::string folder = test::SpoolFolder();
    // The result is not checked, since the call also fails when the folder is already there. A
    // folder that could not be made shows up when the first job file is written.
    CreateDirectoryA(folder.c_str(), nullptr);
    // Takes the lowest number without an .rtf file: with job-1.rtf and job-2.rtf present the next
    // job is 3. A job that failed before its .rtf was written leaves its number to be used again.
    int n = 1;
    while (GetFileAttributesA((folder + "/job-" + std::to_string(n) + ".rtf").c_str()) !=
           INVALID_FILE_ATTRIBUTES)
        ++n;
    const std::string base = folder + "/job-" + std::to_string(n);
    std::string arguments = "Document=" + doc.fullName + "\n";
    // Only arguments the caller gave are listed, one per line under the parameter's name, such as
    // Copies=2.
    const std::vector<test::JournalArgument> record = args.Record();
    for (size_t i = 0; i < record.size() && i < member.params.size(); ++i)
        if (!args.IsMissing(i))
            arguments += std::string(member.params[i]) + "=" + record[i].value + "\n";
    const std::string output = args.IsMissing(kOutputFileName) ? std::string()
                                                                : Narrow(args.Text(kOutputFileName));
    if (!output.empty())
        PrintDocument(*doc.content, doc.margins, doc.fullName, output);
    PrintDocument(*doc.content, doc.margins, doc.fullName, base + ".pdf");
    WriteDocumentFile(base + ".txt", arguments);
    // Written last, because the search for a free number above looks for this file: its presence
    // means the job's other two files were written.
    WriteDocumentFile(base + ".rtf", doc.content->SaveRtf());
}

// A handle on a shared DocumentState. Opening the same file twice gives two of these on one state,
// so Saved, the file name and the read-only flag are common to both, and once the state is marked
// closed both refuse further calls.
class DocumentObject : public WordObject
{
public:
    DocumentObject(std::shared_ptr<Instance> instance, std::shared_ptr<DocumentState> doc)
        : WordObject(std::move(instance), "Document", Members()), m_doc(std::move(doc))
    {
    }

    static const std::vector<Member>& Members()
    {
        static const std::vector<Member> members = {
            {"Saved", 0x28, DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, {}},
            {"Close", 0x451, DISPATCH_METHOD, CloseParams()},
            {"Save", 0x6C, DISPATCH_METHOD, {}},
            {"PrintOut", 0x1BE, DISPATCH_METHOD,
             {"Background", "Append", "Range", "OutputFileName", "From", "To", "Item", "Copies",
              "Pages", "PageType", "PrintToFile", "Collate", "ActivePrinterMacGX",
              "ManualDuplexPrint", "PrintZoomColumn", "PrintZoomRow", "PrintZoomPaperWidth",
              "PrintZoomPaperHeight"}},
            {"CanCheckin", 0x15F, DISPATCH_METHOD, {}},
            {"SaveAs", 0x178, DISPATCH_METHOD,
             {"FileName", "FileFormat", "LockComments", "Password", "AddToRecentFiles",
              "WritePassword", "ReadOnlyRecommended", "EmbedTrueTypeFonts",
              "SaveNativePictureFormat", "SaveFormsData", "SaveAsAOCELetter", "Encoding",
              "InsertLineBreaks", "AllowSubstitutions", "LineEnding", "AddBiDiMarks"}},
        };
        return members;
    }

protected:
    void Call(const Member& member, WORD kind, CallArguments& args, VARIANT* result) override
    {
        DocumentState& doc = *m_doc;
        RequireOpen(doc);
        // The numbers must match those in Members(). One listed there without a case here would
        // end the call with no error and no result set.
        switch (member.dispid)
        {
        case 0x28:
            if (kind == DISPATCH_PROPERTYPUT)
            {
                // Only sets the flag; nothing is written to disk.
                doc.saved = args.PutBool();
                return;
            }
            SetBool(result, doc.saved);
            return;
        case 0x451:
            // The state outlives its closing because m_doc still holds it, so doc stays valid
            // until this call returns.
            CloseDocument(Owner(), doc, SavesChanges(args));
            return;
        case 0x6C:
            // A document opened read-only can't be saved under its own name through Save; SaveAs
            // is the way out, as it clears the flag.
            if (doc.readOnly)
                ThrowWordError(kCommandFailed, doc.fullName);
            SaveDocument(doc, doc.fullName);
            return;
        case 0x1BE:
            Spool(doc, args, member);
            return;
        case 0x15F:
            // Only documents kept on a document server can be checked in; these are files.
            SetBool(result, false);
            return;
        case 0x178:
            // Whatever the name or format asked for, the document is written as RTF, and the
            // document takes the new name.
            SaveDocument(doc, args.IsMissing(0) ? doc.fullName : Narrow(args.Text(0)));
            // Cleared only after the save: if that throws, the document stays read-only.
            doc.readOnly = false;
            return;
        }
    }

private:
    std::shared_ptr<DocumentState> m_doc;
};

// Compares the mapped paths without regard to case, as Windows file names do, so REPORT.RTF and
// report.rtf in one folder count as the same document.
bool SameFile(const std::string& a, const std::string& b)
{
    return strcasecmp(MapPath(a).c_str(), MapPath(b).c_str()) == 0;
}

// A view of the instance's document list with no copy of its own, so Count follows each Open and
// Close made through any object.
class DocumentsObject : public WordObject
{
public:
    explicit DocumentsObject(std::shared_ptr<Instance> instance)
        : WordObject(std::move(instance), "Documents", Members())
    {
    }

    static const std::vector<Member>& Members()
    {
        // Close has the same number here as Close on a document and Quit on the application. Each
        // class looks only at its own table, so here it closes all the documents.
        static const std::vector<Member> members = {
            {"Count", 0x2, DISPATCH_PROPERTYGET, {}},
            {"Close", 0x451, DISPATCH_METHOD, CloseParams()},
            {"CanCheckOut", 0x11, DISPATCH_METHOD, {"FileName"}},
            {"Open", 0x13, DISPATCH_METHOD,
             {"FileName", "ConfirmConversions", "ReadOnly", "AddToRecentFiles",
              "PasswordDocument", "PasswordTemplate", "Revert", "WritePasswordDocument",
              "WritePasswordTemplate", "Format", "Encoding", "Visible", "OpenAndRepair",
              "DocumentDirection", "NoEncodingDialog", "XMLTransform"}},
        };
        return members;
    }

protected:
    void Call(const Member& member, WORD, CallArguments& args, VARIANT* result) override
    {
        Instance& instance = Owner();
        switch (member.dispid)
        {
        case 0x2:
            SetLong(result, static_cast<LONG>(instance.documents.size()));
            return;
        case 0x451:
            CloseAllDocuments(instance, SavesChanges(args));
            return;
        case 0x11:
            // Only documents kept on a document server can be checked out; these are files.
            args.Text(0);
            SetBool(result, false);
            return;
        case 0x13:
            SetObject(result, new DocumentObject(SharedOwner(), Open(instance, args)));
            return;
        }
    }

private:
    // Returns the state of an already open document or adds a new one to the list. Only FileName,
    // ReadOnly and Revert are read; the other arguments are accepted without effect.
    static std::shared_ptr<DocumentState> Open(Instance& instance, CallArguments& args)
    {
        const std::string path = Narrow(args.Text(0));
        const bool readOnly = args.Bool(2, false);
        const bool revert = args.Bool(6, false);
        // A document that is open already is the one returned, read again only on Revert.
        for (const auto& open : instance.documents)
            if (SameFile(open->fullName, path))
            {
                if (revert)
                {
                    // Read before anything is changed, so a file that is missing or unreadable
                    // throws and leaves the open document with its content and selection.
                    std::string bytes = ReadDocumentFile(path);
                    const bool engineWritten = IsEngineWritten(path, bytes);
                    open->margins = ReadPageMargins(bytes);
                    open->content->LoadWhenNeeded(std::move(bytes), engineWritten);
                    // The edits are gone with the old content, so the document counts as saved,
                    // and the old positions no longer mean anything in the new text.
                    open->saved = true;
                    open->selectionStart = open->selectionEnd = 0;
                }
                // The document keeps its place in the list and its read-only flag, so opening it
                // again doesn't make it the active one.
                return open;
            }
        auto doc = std::make_shared<DocumentState>();
        // Read and checked now, so that Open fails as Word's does; parsed when first needed.
        std::string bytes = ReadDocumentFile(path);
        // The digest check and the margins need the bytes, so both come before the move into
        // LoadWhenNeeded.
        const bool engineWritten = IsEngineWritten(path, bytes);
        doc->margins = ReadPageMargins(bytes);
        doc->content->LoadWhenNeeded(std::move(bytes), engineWritten);
        doc->fullName = path;
        doc->readOnly = readOnly;
        // Added only once the file was read, so a failed Open leaves the list as it was. Being
        // last makes it the active document.
        instance.documents.push_back(doc);
        return doc;
    }
};

// The root of the object model: Documents and, through it, each Document are reached from here, as
// are Selection and Find. Its properties are kept in the shared Instance, not in this object.
class ApplicationObject : public WordObject
{
public:
    explicit ApplicationObject(std::shared_ptr<Instance> instance)
        : WordObject(std::move(instance), "Application", Members())
    {
    }

    static const std::vector<Member>& Members()
    {
        static const std::vector<Member> members = {
            {"Documents", 0x6, DISPATCH_PROPERTYGET, {}},
            {"Selection", 0x5, DISPATCH_PROPERTYGET, {}},
            {"Visible", 0x17, DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, {}},
            {"Caption", 0x50, DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, {}},
            {"DisplayScrollBars", 0x52, DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, {}},
            {"Quit", 0x451, DISPATCH_METHOD, CloseParams()},
        };
        return members;
    }

protected:
    void Call(const Member& member, WORD kind, CallArguments& args, VARIANT* result) override
    {
        Instance& instance = Owner();
        switch (member.dispid)
        {
        case 0x6:
            SetObject(result, new DocumentsObject(SharedOwner()));
            return;
        case 0x5:
            // Has to come before back(), which is undefined on an empty list.
            if (instance.documents.empty())
                ThrowWordError(kNoDocumentOpen);
            SetObject(result, new SelectionObject(SharedOwner(), instance.documents.back()));
            return;
        case 0x17:
        case 0x52:
        {
            // Visible and DisplayScrollBars behave alike, so a reference picks the field and one
            // branch serves reading and writing both.
            bool& flag = member.dispid == 0x17 ? instance.visible : instance.displayScrollBars;
            if (kind == DISPATCH_PROPERTYPUT)
                flag = args.PutBool();
            else
                SetBool(result, flag);
            return;
        }
        case 0x50:
            if (kind == DISPATCH_PROPERTYPUT)
                instance.caption = args.PutText();
            else
                SetText(result, instance.caption);
            return;
        case 0x451:
        {
            // The running-object table lets go of its reference to this object meanwhile.
            AddRef();
            // Releases in a destructor so that the extra reference is given back even when
            // QuitInstance throws. Without that reference this object could be deleted while
            // QuitInstance still works on its instance.
            struct Held
            {
                IDispatch* object;
                ~Held() { object->Release(); }
            } held{this};
            // The release on leaving this block may delete the object, so no member may be used
            // after it.
            QuitInstance(instance, SavesChanges(args));
            return;
        }
        }
    }

};
} // namespace

// The only entry point to the classes above, which are private to this unit: callers get a plain
// IDispatch and reach the other objects through its members.
IDispatch* NewApplication(std::shared_ptr<Instance> instance)
{
    return new ApplicationObject(std::move(instance));
}
} // namespace platform::word
