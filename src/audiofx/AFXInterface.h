// The second base of every effect: the interfaces it offers to clients
// outside the audio path, chiefly the windows that draw an effect's live
// display. CAFXInterface counts the clients that hold the effect, keeps it
// in a program-wide registry while held and owns a list of data buffers with
// an idle/ready state; CAFXGraphicContextInterface adds keyed display data,
// each with its buffer, and the drawing entry point. The calculation writes
// display data only into a ready buffer: ready while the effect plays
// locally and a client holds the graphic context; the state is the
// handshake between the audio thread and the windows.
#pragma once

#include "audiofx/MRList.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/gdi/Rect.h"

#include <cstdint>

constexpr uint32_t AFX_INTERFACE_KIND_1 = 1;
constexpr uint32_t AFX_INTERFACE_KIND_2 = 2;
constexpr uint32_t AFX_INTERFACE_GRAPHIC_CONTEXT = 4;

constexpr int32_t AFX_BUFFER_IDLE = 1;
constexpr int32_t AFX_BUFFER_READY = 2;

struct AFXBufferEntry;

class CAFXInterface {
public:
    CAFXInterface();
    virtual ~CAFXInterface();
    CAFXInterface(const CAFXInterface&) = delete;
    CAFXInterface& operator=(const CAFXInterface&) = delete;

    virtual uint32_t GetSupportedKinds() const { return 0; }
    virtual int AttachKind(uint32_t) { return -1; }

    // 0, or -3 without `out`; the highest kind of 1, 2, 4 in the flags (all
    // of them when none is given) is attached and held.
    int RegisterInterface(uint32_t kindFlags, CAFXInterface** out);
    // 0, or -2 (traced) for an interface no client holds.
    int ReleaseInterface();
    // The client count; an effect released while it is above 0 is only
    // marked, and goes when its last client lets go.
    int32_t MarkReleasePending();
    int32_t GetInterfaceRefCount() const { return refCount_; }
    uint32_t GetKindsHeld() const { return kindsHeld_; }
    bool IsReleasePending() const { return releasePending_; }
    static bool IsRegistered(const CAFXInterface* candidate);

    int32_t AddBuffer(int32_t size, uint32_t flags);
    int RemoveBuffer(int32_t position);
    int SetBufferReady(int32_t position);
    int SetBufferIdle(int32_t position);
    bool IsBufferReady(int32_t position);
    // The entry's block, allocated on the first request; null while no
    // client holds the interface or for an entry without size.
    void* GetBuffer(int32_t position, int32_t* size);
    void* PeekBuffer(int32_t position, int32_t* size);

    // Makes the display data ready (the word is ignored; callers pass -1).
    virtual void SetGraphicContextReady(int32_t) {}

protected:
    // Whether the owner plays locally (its display data may be made ready).
    virtual bool PlaysLocally() const { return false; }
    // The last client let go of an interface that was marked.
    virtual void LastClientReleased() {}
    // The entry at a position, under the caller's hold of the buffer list.
    AFXBufferEntry* EntryAt(int32_t position);

    CMRList<AFXBufferEntry> buffers_{true};

private:
    int SetBufferState(int32_t position, bool ready);

    uint32_t kindsHeld_ = 0;
    int32_t refCount_ = 0;
    bool releasePending_ = false;
};

struct TAFXGrapicContextData {
    uint32_t key;
    uint32_t flags;
    AFXBufferEntry* entry; // null for a datum of size 0
};

class CAFXGraphicContextInterface : public CAFXInterface {
public:
    CAFXGraphicContextInterface() = default;
    ~CAFXGraphicContextInterface() override;

    uint32_t GetSupportedKinds() const override { return AFX_INTERFACE_GRAPHIC_CONTEXT; }
    // Draws one datum into the device context; -1 with a context and a
    // rectangle, else -3, for an effect without a display.
    virtual int DrawContextData(uint32_t key, HDC dc, const RECT* rect, const void* data, int32_t size);

    // 0, or -2 when no record can be had. A datum of the key is replaced,
    // with a fresh idle buffer; flag bit 1 is dropped when bit 0 is set.
    int SetContextData(uint32_t key, uint32_t flags, int32_t size);
    void RemoveContextData(uint32_t key);
    bool IsContextDataReady(uint32_t key);
    void* GetContextDataBuffer(uint32_t key, int32_t* size);
    void SetAllContextDataReady();
    void SetAllContextDataIdle();
    int32_t GetContextDataCount() const { return contextData_.GetCount(); }
    // -2 for a missing key or a datum whose block was never handed out.
    int DrawContext(uint32_t key, HDC dc, const RECT* rect, int32_t extra);
    void SetGraphicContextReady(int32_t) override { SetAllContextDataReady(); }

private:
    TAFXGrapicContextData* FindContextData(uint32_t key);
    int32_t PositionOf(const AFXBufferEntry* entry);

    CMRList<TAFXGrapicContextData> contextData_{true};
};

class CAudioEffect;

// The effect dialogs' sliders: 241 positions from a parameter's minimum to
// its maximum (reversed for the declipper's parameter 2).
constexpr int32_t AFX_SLIDER_LAST = 240;
void SetParameterFromSlider(CAudioEffect* effect, int32_t id, int32_t position, bool notify, bool clamp);
int32_t GetSliderPosition(CAudioEffect* effect, int32_t id, char* nameOut, int nameSize);
int32_t GetDefaultSliderPosition(CAudioEffect* effect, int32_t id);
