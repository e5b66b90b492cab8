// A host in C++: it registers the installed control module, creates the control by its ProgID
// in a container, listens to its Focused event through the connection point, sets a property,
// puts text in and reads it back line by line, gives the control an RTF document and focuses
// it. Build: make (pkg-config quillaret), or the CMake project beside it.
#include <quillaret/quillaret.hpp>

#include <cstdio>

#ifndef QUILLARET_MODULE_PATH
#error "QUILLARET_MODULE_PATH: the installed libquillaret.so (pkg-config --variable=moduledir quillaret)"
#endif

namespace
{
int Fail(const char* what, QrHRESULT hr)
{
    std::fprintf(stderr, "quillaret-example-cpp: %s (0x%08X)\n", what, static_cast<unsigned>(hr));
    return 1;
}

// Counts the control's Focused events.
class FocusListener : public quillaret::EventSink
{
public:
    int focused = 0;
    void OnEvent(QrDISPID dispid, const QrDISPPARAMS&) override
    {
        if (dispid == QR_DISPID_FOCUSED)
        {
            ++focused;
            std::printf("event: Focused\n");
        }
    }
};

// Prints every line of the control's text (lines are counted from 1), without its line end.
int PrintLines(const quillaret::Control& control)
{
    quillaret::Variant count;
    QrHRESULT hr = control.Call(u"GetLineCount", &count);
    if (QR_FAILED(hr) || count.Type() != QR_VT_I2)
        return Fail("GetLineCount failed", hr);
    std::printf("%d lines\n", count.AsShort());
    for (short line = 1; line <= count.AsShort(); ++line)
    {
        quillaret::Variant text;
        if (QR_FAILED(hr = control.Call(u"GetLineString", &text, line)))
            return Fail("GetLineString failed", hr);
        std::u16string value = text.AsText();
        while (!value.empty() && (value.back() == u'\r' || value.back() == u'\n'))
            value.pop_back();
        std::printf("line %d: %s\n", line, quillaret::Utf8(value).c_str());
    }
    return 0;
}

int Drive(const quillaret::Control& control, FocusListener& listener)
{
    QrHRESULT hr = listener.Advise(control, QR_DIID_DQuillaretEvents);
    if (QR_FAILED(hr))
        return Fail("the control's events could not be advised", hr);

    if (QR_FAILED(hr = control.PutProperty(u"FontName", u"바탕")))
        return Fail("FontName could not be set", hr);
    quillaret::Variant face;
    if (QR_FAILED(hr = control.GetProperty(u"FontName", &face)))
        return Fail("FontName could not be read", hr);
    std::printf("FontName: %s\n", quillaret::Utf8(face.AsText()).c_str());

    if (QR_FAILED(hr = control.Call(u"SetString", nullptr, u"첫째 줄\r\n둘째 줄\r\nthird line\r\n")))
        return Fail("SetString failed", hr);
    if (PrintLines(control) != 0)
        return 1;

    hr = control.PutProperty(u"TextRtf",
                             u"{\\rtf1\\ansi\\ansicpg949 {\\b RTF} document\\par second paragraph\\par}");
    if (hr == QR_E_NOTIMPL)
        std::printf("TextRtf is not built yet (E_NOTIMPL): the RTF document is left out\n");
    else if (QR_FAILED(hr))
        return Fail("TextRtf could not be set", hr);
    else
    {
        if (PrintLines(control) != 0)
            return 1;
        // Saving goes through Word; the control saves to the file it has open.
        hr = control.Call(u"SaveRtfFile", nullptr);
        if (hr == QR_E_NOTIMPL)
            std::printf("SaveRtfFile is not built yet (E_NOTIMPL): the document is not saved\n");
        else if (QR_FAILED(hr))
            std::printf("SaveRtfFile did not save (0x%08X)\n", static_cast<unsigned>(hr));
        else
            std::printf("saved through Word\n");
    }

    if (QR_FAILED(hr = control.Call(u"SetFocus", nullptr)))
        return Fail("SetFocus failed", hr);
    if (listener.focused == 0)
        return Fail("the control was focused without a Focused event", 0);
    listener.Unadvise();
    return 0;
}
} // namespace

int main()
{
    quillaret::Session session;
    if (QR_FAILED(session.Status()))
        return Fail("COM could not start", session.Status());
    std::printf("platform root: %s\n", quillaret::Session::Root().c_str());
    QrHRESULT hr = quillaret_register_server(QUILLARET_MODULE_PATH);
    if (QR_FAILED(hr))
        return Fail("the module " QUILLARET_MODULE_PATH " could not be registered", hr);

    int status = 1;
    {
        quillaret::Container container;
        quillaret::Control control(container);
        if (QR_FAILED(control.Status()))
            return Fail("the control could not be created", control.Status());
        FocusListener listener;
        status = Drive(control, listener);
    }
    if (status == 0)
        std::printf("done\n");
    return status;
}
