// The rectangles the progress window's layout gives for the two fonts the tests measure with,
// shared by the arithmetic's tests and the window's.
#pragma once

#include "platform/mfc/CSize.h"
#include "platform/user/winuser.h"

#include <string>

inline std::string RectText(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

struct ExpectedLayout
{
    const char* text;
    const char* button;
    const char* bar;
    const char* hot;
    const char* themedBar;
    CSize client;
};

// Four lines 52 high and the button label 60 x 13, edges 2 (a 13-pixel font).
inline const ExpectedLayout kLayout13 = {"10,10,400,62",  "332,72,400,91", "10,74,312,89",
                                         "329,69,403,94", "10,74,312,84",  CSize(410, 101)};
// The platform's message font: 12 pixels a line, the label 60 x 12, edges 2.
inline const ExpectedLayout kLayout12 = {"10,10,400,58",  "332,68,400,86", "10,70,312,84",
                                         "329,65,403,89", "10,70,312,79",  CSize(410, 96)};
