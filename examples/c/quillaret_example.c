/* A host in C: it registers the installed control module, creates the control by its ProgID in
 * a container, sets a property, puts text in and reads it back line by line, then gives the
 * control an RTF document and saves it. Everything goes through IDispatch by member name.
 * Build: make (pkg-config quillaret), or the CMake project beside it. */
#include <quillaret/quillaret.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifndef QUILLARET_MODULE_PATH
#error "QUILLARET_MODULE_PATH: the installed libquillaret.so (pkg-config --variable=moduledir quillaret)"
#endif

/* Writes UTF-16 text as UTF-8. */
static void PrintUtf16(const QrOLECHAR* text, unsigned length)
{
    for (unsigned i = 0; i < length; ++i)
    {
        unsigned long c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80)
            putchar((int)c);
        else if (c < 0x800)
            printf("%c%c", (int)(0xC0 | c >> 6), (int)(0x80 | (c & 0x3F)));
        else if (c < 0x10000)
            printf("%c%c%c", (int)(0xE0 | c >> 12), (int)(0x80 | (c >> 6 & 0x3F)),
                   (int)(0x80 | (c & 0x3F)));
        else
            printf("%c%c%c%c", (int)(0xF0 | c >> 18), (int)(0x80 | (c >> 12 & 0x3F)),
                   (int)(0x80 | (c >> 6 & 0x3F)), (int)(0x80 | (c & 0x3F)));
    }
}

/* Calls a member by name with up to two arguments (given in order). A member that answers with
 * an exception gives the exception's status. */
static QrHRESULT Call(QrIDispatch* control, const QrOLECHAR* name, QrWORD flags,
                      QrVARIANT* args, unsigned count, QrVARIANT* result)
{
    QrOLECHAR* names[1] = {(QrOLECHAR*)name};
    QrDISPID id;
    QrHRESULT hr = control->lpVtbl->GetIDsOfNames(control, &QR_IID_NULL, names, 1, 0, &id);
    if (QR_FAILED(hr))
        return hr;
    QrVARIANT reversed[2];
    for (unsigned i = 0; i < count; ++i)
        reversed[count - 1 - i] = args[i];
    QrDISPID put = QR_DISPID_PROPERTYPUT;
    QrDISPPARAMS params = {reversed, NULL, count, 0};
    if (flags == QR_DISPATCH_PROPERTYPUT)
    {
        params.rgdispidNamedArgs = &put;
        params.cNamedArgs = 1;
    }
    QrEXCEPINFO excep;
    memset(&excep, 0, sizeof excep);
    QrUINT argErr = 0;
    if (result != NULL)
        QrVariantInit(result);
    hr = control->lpVtbl->Invoke(control, id, &QR_IID_NULL, 0, flags, &params, result, &excep,
                                 &argErr);
    if (hr == QR_DISP_E_EXCEPTION)
    {
        hr = excep.scode != 0 ? excep.scode : QR_E_FAIL;
        QrSysFreeString(excep.bstrSource);
        QrSysFreeString(excep.bstrDescription);
        QrSysFreeString(excep.bstrHelpFile);
    }
    return hr;
}

static QrVARIANT Text(const QrOLECHAR* text)
{
    QrVARIANT v;
    QrVariantInit(&v);
    v.vt = QR_VT_BSTR;
    v.u.bstrVal = QrSysAllocString(text);
    return v;
}

static int Fail(const char* what, QrHRESULT hr)
{
    fprintf(stderr, "quillaret-example-c: %s (0x%08X)\n", what, (unsigned)hr);
    return 1;
}

/* Prints every line of the control's text (lines are counted from 1), without its line end. */
static int PrintLines(QrIDispatch* control)
{
    QrVARIANT count;
    QrHRESULT hr = Call(control, u"GetLineCount", QR_DISPATCH_METHOD, NULL, 0, &count);
    if (QR_FAILED(hr) || count.vt != QR_VT_I2)
        return Fail("GetLineCount failed", hr);
    printf("%d lines\n", count.u.iVal);
    for (short line = 1; line <= count.u.iVal; ++line)
    {
        QrVARIANT index, text;
        QrVariantInit(&index);
        index.vt = QR_VT_I2;
        index.u.iVal = line;
        hr = Call(control, u"GetLineString", QR_DISPATCH_METHOD, &index, 1, &text);
        if (QR_FAILED(hr) || text.vt != QR_VT_BSTR)
            return Fail("GetLineString failed", hr);
        unsigned length = QrSysStringLen(text.u.bstrVal);
        while (length > 0 && (text.u.bstrVal[length - 1] == '\r' || text.u.bstrVal[length - 1] == '\n'))
            --length;
        printf("line %d: ", line);
        PrintUtf16(text.u.bstrVal, length);
        printf("\n");
        QrVariantClear(&text);
    }
    return 0;
}

static int Drive(QrIDispatch* control)
{
    /* A property: the font face, read back. */
    QrVARIANT face = Text(u"바탕");
    QrHRESULT hr = Call(control, u"FontName", QR_DISPATCH_PROPERTYPUT, &face, 1, NULL);
    QrVariantClear(&face);
    if (QR_FAILED(hr))
        return Fail("FontName could not be set", hr);
    hr = Call(control, u"FontName", QR_DISPATCH_PROPERTYGET, NULL, 0, &face);
    if (QR_FAILED(hr) || face.vt != QR_VT_BSTR)
        return Fail("FontName could not be read", hr);
    printf("FontName: ");
    PrintUtf16(face.u.bstrVal, QrSysStringLen(face.u.bstrVal));
    printf("\n");
    QrVariantClear(&face);

    /* Plain text in, lines out. */
    QrVARIANT text = Text(u"첫째 줄\r\n둘째 줄\r\nthird line\r\n");
    hr = Call(control, u"SetString", QR_DISPATCH_METHOD, &text, 1, NULL);
    QrVariantClear(&text);
    if (QR_FAILED(hr))
        return Fail("SetString failed", hr);
    if (PrintLines(control) != 0)
        return 1;

    /* An RTF document in. */
    QrVARIANT rtf = Text(u"{\\rtf1\\ansi\\ansicpg949 {\\b RTF} document\\par second paragraph\\par}");
    hr = Call(control, u"TextRtf", QR_DISPATCH_PROPERTYPUT, &rtf, 1, NULL);
    QrVariantClear(&rtf);
    if (hr == QR_E_NOTIMPL)
    {
        printf("TextRtf is not built yet (E_NOTIMPL): the RTF document is left out\n");
        return 0;
    }
    if (QR_FAILED(hr))
        return Fail("TextRtf could not be set", hr);
    if (PrintLines(control) != 0)
        return 1;

    /* Saving goes through Word; the control saves to the file it has open. */
    hr = Call(control, u"SaveRtfFile", QR_DISPATCH_METHOD, NULL, 0, NULL);
    if (hr == QR_E_NOTIMPL)
        printf("SaveRtfFile is not built yet (E_NOTIMPL): the document is not saved\n");
    else if (QR_FAILED(hr))
        printf("SaveRtfFile did not save (0x%08X)\n", (unsigned)hr);
    else
        printf("saved through Word\n");
    return 0;
}

int main(void)
{
    QrHRESULT hr = quillaret_start();
    if (QR_FAILED(hr))
        return Fail("COM could not start", hr);
    char root[4096];
    quillaret_root(root, sizeof root);
    printf("platform root: %s\n", root);
    if (QR_FAILED(hr = quillaret_register_server(QUILLARET_MODULE_PATH)))
        return Fail("the module " QUILLARET_MODULE_PATH " could not be registered", hr);

    QrContainer* container = quillaret_container_create(640, 480);
    QrSite* site = NULL;
    hr = quillaret_container_create_control(container, QUILLARET_PROGID, &site);
    int status = 1;
    if (QR_FAILED(hr))
        Fail("the control could not be created", hr);
    else
    {
        status = Drive(quillaret_site_dispatch(site));
        quillaret_container_destroy_control(container, site);
    }
    quillaret_container_destroy(container);
    quillaret_stop();
    if (status == 0)
        printf("done\n");
    return status;
}
