// The fixed identities of the control module: type library, interfaces, classes and ProgIDs.
#pragma once

#include "platform/com/guiddef.h"
#include "platform/com/oaidl.h"
#include "platform/win/wintypes.h"

// QUILLARETLib {A4DA722E-9FE6-498D-88FF-2F7CCA3429C0}
inline constexpr GUID LIBID_QUILLARETLib = {
    0xA4DA722E, 0x9FE6, 0x498D, {0x88, 0xFF, 0x2F, 0x7C, 0xCA, 0x34, 0x29, 0xC0}};
// _DQuillaret {66E42599-7C8D-41A6-A0BC-6BB24AA79081}
inline constexpr GUID IID__DQuillaret = {
    0x66E42599, 0x7C8D, 0x41A6, {0xA0, 0xBC, 0x6B, 0xB2, 0x4A, 0xA7, 0x90, 0x81}};
// _DQuillaretEvents {A9E54742-7722-48A8-BB3D-E7D6B3D63201}
inline constexpr GUID IID__DQuillaretEvents = {
    0xA9E54742, 0x7722, 0x48A8, {0xBB, 0x3D, 0xE7, 0xD6, 0xB3, 0xD6, 0x32, 0x01}};
// Quillaret (the control) {05642D53-224E-42A6-ADCF-78A11B5A64FD}
inline constexpr GUID CLSID_Quillaret = {
    0x05642D53, 0x224E, 0x42A6, {0xAD, 0xCF, 0x78, 0xA1, 0x1B, 0x5A, 0x64, 0xFD}};
// The property page {C7A94C6A-8871-4583-8284-3D2BC36AD44A}
inline constexpr GUID CLSID_QuillaretPropPage = {
    0xC7A94C6A, 0x8871, 0x4583, {0x82, 0x84, 0x3D, 0x2B, 0xC3, 0x6A, 0xD4, 0x4A}};

inline constexpr WORD kQuillaretLibMajor = 1;
inline constexpr WORD kQuillaretLibMinor = 0;

#define QUILLARET_CTRL_PROGID "QUILLARET.QuillaretCtrl.1"
#define QUILLARET_PAGE_PROGID "QUILLARET.QuillaretPropPage.1"

// DISPIDs of _DQuillaretEvents; the event table gives each its name and parameters.
enum QuillaretEventDispid : DISPID
{
    eventidFocused = 1,
};
