// The module's toolbox bitmap and icons, as the bytes of .bmp and .ico files.
#pragma once

extern const unsigned char kToolboxBitmap1[238];
extern const unsigned char kIcon1[766];
extern const unsigned char kIcon2[318];
