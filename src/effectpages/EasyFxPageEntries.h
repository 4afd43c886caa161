// The entry table by which the effect area makes its pages from the dialog
// names of its layout.
#pragma once

#include "effectpages/RefCountPtr.h"

class CWnd;

// A new page for the dialog name (compared exactly); empty for a name the
// table does not hold.
CRefCountPtr<CWnd> CreateEffectPage(const char* dialogName);
