// CBrush: a brush object (solid colour or system colour).
#pragma once

#include "platform/mfc/CGdiObject.h"

class WINAPI_EXPORT CBrush : public CGdiObject
{
public:
    CBrush() = default;
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }

    // A wrapper that does not own the handle; it lives for the process.
    static CBrush* FromHandle(HBRUSH hBrush);

    BOOL CreateSolidBrush(COLORREF crColor);
    // The system's brush of that colour (GetSysColorBrush): not deleted with the object.
    BOOL CreateSysColorBrush(int nIndex);
};
