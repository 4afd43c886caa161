// The region interface a frame offers through QueryInterface: a new frame
// holding the part of the frame inside a rectangle, so that an output can
// take its own region of a larger picture.
#pragma once

#include "pictures/VideoFrame.h"

inline constexpr IID IID_IVideoFrameRegion = {
    0x23FBDA04, 0x00B3, 0x471A, {0x99, 0x98, 0x02, 0x3C, 0x33, 0xEC, 0x5B, 0x7B}};

class IVideoFrameRegion : public IUnknown {
public:
    // S_OK and a writable frame (one reference for the caller) of the
    // rectangle's size with its picture and visible alpha plane. E_POINTER
    // without out pointer; E_INVALIDARG for a rectangle that is empty or
    // leaves the frame, or splits a packed YUV pixel pair; E_NOTIMPL for
    // planar pictures; E_OUTOFMEMORY.
    virtual HRESULT GetRegion(const RECT* rect, IZQVideoFrame** region) = 0;

protected:
    ~IVideoFrameRegion() = default;
};

// The region interface of one of our frames: a small object that holds a
// reference to the frame and answers the frame's other interfaces.
IVideoFrameRegion* CreateVideoFrameRegion(CZQVideoFrame* frame);
