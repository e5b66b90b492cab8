// Umbrella header of COM and OLE automation: what <ole2.h> and <oleauto.h> give module code.
#pragma once

#include "platform/win/wintypes.h"
#include "platform/com/guiddef.h"
#include "platform/com/comerror.h"
#include "platform/com/unknwn.h"
#include "platform/com/oaidl.h"
#include "platform/com/typeinfo.h"
#include "platform/com/objidl.h"
#include "platform/com/oleauto.h"
#include "platform/com/combase.h"
#include "platform/com/winreg.h"
