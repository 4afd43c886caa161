// JPEG-2000 companion pictures: a picture "name.ext" may have "name.jpx"
// beside it. With the program's JPEG-2000 switch on, objects of such
// pictures are decoded from the companion through the JPEG-2000 engine,
// which also reports the picture's size, visible rectangle and rotation. A
// picture project keeps one open engine item for its companion.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/com/RefCounted.h"
#include "platform/win32/Geometry.h"

#include <cstdint>
#include <string>

class IZQVideoFrame;
class IZQJpxEngine;

// The program option bit that switches the companions on.
constexpr uint32_t PROGRAM_OPTION_JPEG2000 = 0x200000;
// Mix flag word 1 bit of objects that never use a companion.
constexpr uint32_t MIX1_NO_JPEG2000 = 0x8000000;

// One opened companion file: the engine and its item.
class CJPXSession final : public RefCounted<IUnknown> {
public:
    CJPXSession(IZQJpxEngine* engine, const GUID& item); // takes the engine's reference
    HRESULT QueryInterface(REFIID iid, void** object) override;

    IZQJpxEngine* Engine() const { return m_engine; }
    const GUID& Item() const { return m_item; }

private:
    ~CJPXSession() override;
    IZQJpxEngine* m_engine;
    GUID m_item;
};

std::string MakeJpxFileName(const std::string& name);
std::string MakeProjectJpxFileName(const ProjektInfo* project);
bool IsJpxEnabled();
bool IsJpxCandidate(const PlayListEntry* object);
bool IsJpxDecodingAvailable(const PlayListEntry* object, uint32_t effectQueryParam);
bool HasJpxData(const PlayListEntry* object);

// Null for an empty path, without an engine, or when the file cannot be
// opened.
CJPXSession* OpenJpxHandle(const std::string& path);
// The project's session, opened on first need from its companion; one
// reference for the caller, null without one.
CJPXSession* AddRefProjectJpxHandle(ProjektInfo* project);
// Drops the session the project keeps.
void ReleaseProjectJpxHandle(ProjektInfo* project);
CJPXSession* GetObjectJpxHandle(const PlayListEntry* object);

// The companion decoded into a frame of the default allocator (one
// reference), null when it is not available or fails; the caller's frame
// stays as it is. With timeOut, the companion's time is copied there.
IZQVideoFrame* DecodeJpxFrame(IZQVideoFrame* frame, PlayListEntry* object, int64_t* timeOut);

// Rotation in degrees and the visible rectangle inside (0, 0, width,
// height) of the given rectangle.
HRESULT GetJpxFileInfo(const std::string& path, double* angleOut, RECT* rectInOut);
HRESULT GetObjectJpxInfo(PlayListEntry* object, double* angleOut, RECT* rectInOut);
// The companion's visible part of the object's picture; empty when there is
// none or it is the whole picture.
RECT GetObjectJpxCropRect(PlayListEntry* object, uint32_t effectQueryParam);
HRESULT GetJpxFileTime(const std::string& path, int64_t* out);
HRESULT GetObjectJpxTime(PlayListEntry* object, int64_t* out);
int GetJpxFileQuarterTurns(const std::string& path);
HRESULT ReadObjectJpxProperties(PlayListEntry* object, void* bufferA, void* bufferB, uint32_t lengthB);
HRESULT ReadObjectJpxPropertyC(PlayListEntry* object, void* buffer);

// The companion may have changed: the project reopens it, the object's
// cached size is computed again, the title editor updates the object from
// the file and its picture is drawn anew.
void RefreshObjectJpxInfo(PlayListEntry* object);
void MarkObjectPictureChanged(PlayListEntry* object);
bool IsNonEmptyString(const char* text);
