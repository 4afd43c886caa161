// The program's web browser control: a page view of its own that fetches
// pages with libcurl (http and https; plain http only to 127.0.0.1),
// shows them as a page document, follows links, keeps a history, zooms
// text and page, and hands answers of the download types to the browser's
// events as downloads: whole in memory up to 16 MiB, else streamed.
// A stream that breaks is reported as OnDownloadData with no data.
#pragma once

#include "explorer/album/BrowserInterfaces.h"

#include <cstdint>

constexpr uint64_t kPageWholeDownloadLimit = 16u << 20;

// The control's class maker, registered with the component library.
HRESULT MakePageBrowser(REFIID iid, void** object);
// Whether the page view may open an address: a scheme of the list (with
// "," or ";") that is http or https, plain http only to 127.0.0.1.
bool IsPageAddressAllowed(const std::string& address, const std::string& schemes);
