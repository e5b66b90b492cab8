// Saving, closing, replacing and quitting, shared by the automation objects and the person.
#include "platform/word/WordActions.h"

#include "platform/word/WordFiles.h"

#include "platform/com/combase.h"

namespace platform::word
{
void SaveDocument(DocumentState& doc, const std::string& path)
{
    // A reference into the content, valid only until the next call on it, so both uses follow at
    // once. If the write throws, the name and the saved flag stay as they were.
    const std::string& rtf = doc.content->SaveRtf();
    WriteDocumentFile(path, rtf);
    RememberEngineWritten(path, rtf);
    doc.fullName = path;
    doc.saved = true;
}

void CloseDocument(Instance& instance, DocumentState& doc, bool saveChanges)
{
    if (doc.closed)
        return;
    // Done before anything is marked closed: when the save throws, the document stays open and
    // listed.
    if (saveChanges && !doc.saved)
        SaveDocument(doc, doc.fullName);
    doc.closed = true;
    doc.content.reset();
    auto& docs = instance.documents;
    for (auto it = docs.begin(); it != docs.end(); ++it)
        if (it->get() == &doc)
        {
            // This may drop the last reference to doc, so nothing touches it afterwards.
            docs.erase(it);
            break;
        }
}

void CloseAllDocuments(Instance& instance, bool saveChanges)
{
    while (!instance.documents.empty())
    {
        // Keeps the document alive while CloseDocument erases the list's own reference.
        std::shared_ptr<DocumentState> doc = instance.documents.front();
        CloseDocument(instance, *doc, saveChanges);
    }
}

LONG ReplaceText(DocumentState& doc, CHARRANGE range, const std::u16string& with)
{
    doc.content->Replace(range, with);
    doc.saved = false;
    doc.selectionStart = range.cpMin;
    doc.selectionEnd = range.cpMin + static_cast<LONG>(with.size());
    return doc.selectionEnd;
}

void QuitInstance(Instance& instance, bool saveChanges)
{
    CloseAllDocuments(instance, saveChanges);
    instance.running = false;
    if (DWORD cookie = instance.rotCookie)
    {
        // Cleared before the revoke, so a quit entered again meanwhile does not revoke twice.
        instance.rotCookie = 0;
        RevokeActiveObject(cookie, nullptr);
    }
}
} // namespace platform::word
