/*
 * Keeps what a project remembers about its media reader and hands it back when a reader is opened
 * again. CreateReaderFrameBuffer collects the status blob, class and field order from a reader;
 * ApplyReaderSettings later returns the blob together with the project's values and the
 * user-interface callback. OpenReaderProbe applies those settings before it opens the stream. The
 * two callback pointers are shared by the whole process and are held without a reference.
 */
#include "import/ReaderFrameBuffer.h"

#include "model/records/ModelRecords.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
// Atomic, so they can be installed on one thread and read on another. The setters neither AddRef
// nor Release, so whoever installs an object must keep it alive until it is replaced.
std::atomic<IZQUserInterfaceCallback*> g_callback{nullptr};
std::atomic<IZQUserInterfaceCallback*> g_application{nullptr};
} // namespace

void SetUserInterfaceCallback(IZQUserInterfaceCallback* callback) { g_callback = callback; }
void SetApplicationUserInterface(IZQUserInterfaceCallback* callback) { g_application = callback; }

IZQUserInterfaceCallback* GetUserInterfaceCallback()
{
    // Loaded once, so that the pointer tested is also the pointer returned.
    IZQUserInterfaceCallback* engines = g_callback.load();
    return engines ? engines : g_application.load();
}

// Resetting the size along with the pointer lets CreateReaderFrameBuffer accept a blob of any size
// above zero again, and makes a second call harmless.
void DeleteReaderFrameBufferBlob(ReaderFrameBuffer* buffer)
{
    if (!buffer)
        return;
    std::free(buffer->rfb_Blob);
    buffer->rfb_Blob = nullptr;
    buffer->rfb_BlobSize = 0;
}

void DeleteReaderFrameBuffer(ReaderFrameBuffer** buffer)
{
    if (!buffer || !*buffer)
        return;
    // The blob goes first: the record has no destructor that would free it.
    DeleteReaderFrameBufferBlob(*buffer);
    delete *buffer;
    *buffer = nullptr;
}

int CreateReaderFrameBuffer(ReaderFrameBuffer** buffer, IZQVideoStream* reader)
{
    if (!buffer || !reader)
        return 0;
    ReaderFrameBuffer* record = *buffer;
    if (!record) {
        // Zeroed, so the class is GUID_NULL and the field order part below runs for a new record.
        record = new (std::nothrow) ReaderFrameBuffer{};
        if (!record)
            return 0;
    }
    int result = 0;
    IZQStatus* status = nullptr;
    if (SUCCEEDED(reader->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&status))) && status) {
        uint64_t bytes = 0;
        // Asked twice: with a null block for the size, then with a block to fill.
        if (SUCCEEDED(status->GetStatus(nullptr, &bytes, 0))) {
            // With 400 bytes kept, a blob of 400 or fewer changes nothing and one of 500 replaces
            // it. The upper bound is the largest signed 32-bit number.
            if (bytes > record->rfb_BlobSize && bytes <= 0x7FFFFFFF) {
                DeleteReaderFrameBufferBlob(record);
                void* block = std::malloc(size_t(bytes));
                if (block && SUCCEEDED(status->GetStatus(block, &bytes, 0))) {
                    record->rfb_Blob = block;
                    record->rfb_BlobSize = bytes;
                    result = 1;
                } else {
                    std::free(block);
                }
            }
        }
        status->Release();
    }
    // Runs until a class is known. A reader that names none leaves GUID_NULL, so the next call
    // works the field order out again.
    if (record->rfb_ClassId == GUID_NULL) {
        VideoStreamInfo info{};
        info.vsi_Size = VIDEO_STREAM_INFO_SIZE;
        bool haveInfo = SUCCEEDED(reader->GetStreamInfo(&info));
        if (haveInfo) {
            IZQVideoImportPlugIn* plugin = nullptr;
            if (SUCCEEDED(reader->QueryInterface(IID_IZQVideoImportPlugIn, reinterpret_cast<void**>(&plugin))) &&
                plugin) {
                ImportPlugInInfo pi{};
                if (SUCCEEDED(plugin->GetPlugInInfo(&pi)))
                    record->rfb_ClassId = pi.ipi_ClassId;
                // Also runs when GetPlugInInfo failed; pi started zeroed.
                FreeImportPlugInInfoStrings(&pi);
                plugin->Release();
            }
        }
        DWORD order = 1, mode = 1;
        // This test comes before the interlace flag. A difference of 480 gives order 2 and mode 8
        // at once, while 479 goes on to the interlace test.
        if (haveInfo && info.vsi_Kind == VSI_KIND_ZQV && info.vsi_Frame[3] - info.vsi_Frame[1] > 479) {
            order = 2;
            mode = 8;
        } else if (haveInfo && (info.vsi_Mask & VSI_MASK_INTERLACE)) {
            if (info.vsi_Interlace == 1) {
                order = 2;
                mode = 8;
            } else if (info.vsi_Interlace == 2) {
                order = 4;
                mode = 8;
            }
        }
        record->rfb_FieldOrder = order;
        record->rfb_FieldMode = mode;
        record->rfb_Size = sizeof(ReaderFrameBuffer);
        // Set even when the stream info could not be read; the record then holds the defaults,
        // order 1 and mode 1.
        result = 1;
    }
    *buffer = record;
    return result;
}

HRESULT ApplyReaderSettings(IUnknown* reader, ProjektInfo* project, const ReaderFrameBuffer* buffer)
{
    IZQStatus* status = nullptr;
    if (!reader || FAILED(reader->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&status))) || !status)
        return E_FAIL;
    HRESULT hr = S_OK;
    if (buffer && buffer->rfb_Blob && buffer->rfb_BlobSize) {
        // The blob goes in before the project's values, and a reader that refuses it never gets
        // them.
        hr = status->SetStatus(buffer->rfb_Blob, buffer->rfb_BlobSize, 0);
        if (FAILED(hr)) {
            status->Release();
            return hr;
        }
    }
    if (project) {
        // Lives on this stack and is only pointed to by the context, so it has to stay in scope
        // until SetStatusContext returns.
        StatusHostResolution resolution{};
        resolution.shr_Width = DWORD(project->pi_Res[0]);
        resolution.shr_Height = DWORD(project->pi_Res[1]);
        StatusContext info{};
        info.sc_Mask = 7;
        info.sc_Resolution = &resolution;
        info.sc_Tempo = LONGLONG(project->pi_BPM);
        info.sc_Callback = GetUserInterfaceCallback();
        hr = status->SetStatusContext(&info);
    }
    status->Release();
    return hr;
}

// A null description or project just skips its part, but a reader without IZQStatus fails before
// the stream is tried. On success the stream stays open; closing it is left to the caller.
HRESULT OpenReaderProbe(IUnknown* reader, const char* path, const ReaderFrameBuffer* description, const GUID& subtype,
                        ProjektInfo* project)
{
    if (!reader || !path)
        return E_INVALIDARG;
    HRESULT hr = ApplyReaderSettings(reader, project, description);
    if (FAILED(hr))
        return hr;
    IZQVideoStream* stream = nullptr;
    if (FAILED(reader->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&stream))) || !stream)
        return E_NOINTERFACE;
    hr = stream->InitVideoStream(path, subtype, 0);
    stream->Release();
    return hr;
}
