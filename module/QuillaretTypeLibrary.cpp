// QUILLARETLib 1.0: _DQuillaret and _DQuillaretEvents from the control's member tables, and the
// creatable control class Quillaret.
#include "module/QuillaretTypeLibrary.h"

#include "control/CQuillaretCtrl.h"
#include "control/QuillaretIds.h"
#include "platform/com/TypeLibrary.h"

const TypeLibraryInfo* QuillaretTypeLibrary()
{
    static const TypeLibraryInfo info = {
        &LIBID_QUILLARETLib,
        "QUILLARETLib",
        "Quillaret ActiveX Control module",
        "Quillaret.hlp",
        kQuillaretLibMajor,
        kQuillaretLibMinor,
        0x409,
        LIBFLAG_FCONTROL,
        {
            {&IID__DQuillaret, "_DQuillaret", "Dispatch interface for Quillaret Control",
             TYPEFLAG_FHIDDEN, &QuillaretDispatchTable, nullptr},
            {&IID__DQuillaretEvents, "_DQuillaretEvents", "Event interface for Quillaret Control",
             0, nullptr, &QuillaretEventTable},
        },
        {
            {&CLSID_Quillaret, "Quillaret", "Quillaret Control", &IID__DQuillaret,
             &IID__DQuillaretEvents, TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL},
        },
    };
    return &info;
}

// Type library 1 of this module: LoadTypeLib of the module's file finds it.
static const platform::TypeLibraryRegistration g_typeLibrary(&QuillaretTypeLibrary);
