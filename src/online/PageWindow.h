// The program's page window: a page of the program's browser control in a
// window of its own, which the online-album component makes by class id
// (CLSID_KebPageWindow) for the services' setup.
#pragma once

#include "explorer/album/BrowserInterfaces.h"

// The window's class maker, registered with the component library.
HRESULT MakePageWindow(REFIID iid, void** object);
