// The type library QUILLARETLib (type library 1 of the module), built from the control's tables.
#pragma once

struct TypeLibraryInfo;

const TypeLibraryInfo* QuillaretTypeLibrary();
