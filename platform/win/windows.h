// Umbrella header of the Win32 base services: what <windows.h> gives module code.
#pragma once

#include "platform/win/wintypes.h"
#include "platform/win/winerror.h"
#include "platform/win/handles.h"
#include "platform/win/fileapi.h"
#include "platform/win/winmem.h"
#include "platform/win/clock.h"
#include "platform/win/version.h"
#include "platform/win/codepage.h"
#include "platform/win/profile.h"
#include "platform/win/processenv.h"
#include "platform/win/message.h"
#include "platform/win/libloader.h"
#include "platform/eventlog/eventlog.h"
