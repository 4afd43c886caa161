// The program's MPEG-2 reader opened on a clip the test made, reading RGB24
// frames from the start; null when the clip cannot be read.
#pragma once

#include "import/ImportInterfaces.h"
#include "import/MediaFileReader.h"

#include <string>

inline IZQVideoImportPlugIn* OpenMpeg2Clip(const std::string& path)
{
    IZQVideoImportPlugIn* reader = CreateMpeg2ReaderModule();
    IZQVideoStream* stream = nullptr;
    if (!reader || FAILED(reader->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&stream))) || !stream)
        return reader ? (reader->Release(), nullptr) : nullptr;
    const bool open = stream->InitVideoStream(path.c_str(), MEDIASUBTYPE_RGB24, 0) == S_OK &&
                      stream->BeginFrameRead(0, 0, 0) == S_OK;
    stream->Release();
    if (!open) {
        reader->Release();
        return nullptr;
    }
    return reader;
}
