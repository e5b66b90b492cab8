// COLORREF colours as cairo sources.
#pragma once

#include "platform/user/wingdi.h"

#include <cairo.h>

namespace platform
{
inline void SetColor(cairo_t* cr, COLORREF c)
{
    cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                         ((c >> 16) & 0xFF) / 255.0);
}
} // namespace platform
