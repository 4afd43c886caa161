// Classes made by identifier: CoCreateInstance finds the maker a library
// registered for the identifier at start-up. Only in-process classes
// exist; there is no system registry of classes behind it.
#pragma once

#include "platform/com/Com.h"

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1, CLSCTX_INPROC_HANDLER = 0x2;

// Makes one object and answers the interface iid of it (one reference).
using InProcessClassMaker = HRESULT (*)(REFIID iid, void** object);

// A null maker removes the class.
void CoRegisterInProcessClass(REFCLSID clsid, InProcessClassMaker maker);

// E_POINTER without object; otherwise *object is cleared first.
// CLASS_E_NOAGGREGATION with an outer object, REGDB_E_CLASSNOTREG for a class
// nobody registered; else the maker's answer.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);
