// How the control's Word operations report a failed Word call: the system's text for a COM
// status, and the two log lines of the automation errors. Nothing is shown to the user.
#pragma once

#include "platform/mfc/COleException.h"
#include "platform/mfc/CString.h"

// The system's message text for the status (FormatMessageA from the system table in the
// user's default language), as the system gives it; empty when it has none.
CString SystemMessageText(SCODE sc);

// "<label> - COM Error: <system text>" for a failing COM status.
void LogWordError(const char* lpszLabel, const COleException* e);
// "<label> - Run-time error '<n>': <description>", n being Word's error number (the low 16
// bits of the error's status).
void LogWordError(const char* lpszLabel, const COleDispatchException* e);

// Runs Word steps under the automation-error convention: a COM or dispatch error that they
// raise is logged with the label and ends them; the caller goes on after.
template <typename Steps> void RunWordSteps(const char* lpszLabel, Steps&& steps)
{
    try
    {
        steps();
    }
    catch (COleException* e)
    {
        LogWordError(lpszLabel, e);
        e->Delete();
    }
    catch (COleDispatchException* e)
    {
        LogWordError(lpszLabel, e);
        e->Delete();
    }
}
