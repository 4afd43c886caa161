// A title object rendered into a video frame: its text with decorations as
// a 24-bit picture and an 8-bit alpha plane, at the output size and aspect,
// cut to the area the text covers. Callable from any thread: the text is
// laid out without a window (TitleLayout).
#pragma once

#include "model/records/ModelRecords.h"
#include "pictures/VideoFrame.h"

// The reference box's height for the drawing layer's 96 dpi: font sizes of
// a title's text are meant for a box of this height.
constexpr int32_t kTitleReferenceHeight = 180;

// The title's background: black with picture flag 0x2000, else white.
COLORREF GetTitleBackground(const PlayListEntry* object);
// Text too light to read on the white background, or too dark on the black
// one, by its mean brightness.
bool IsTooLightForWhite(COLORREF text);
bool IsTooDarkForBlack(COLORREF text);

// The size a high-resolution title is drawn at: twice the text's size, or
// the text's size for any other title. Only on the thread `askOn` names is
// a drawing of more than 40 MiB questioned, once per title that may ask:
// the user may go back to the normal resolution (which clears the flag).
SIZE CheckTitleHQSize(PlayListEntry* object, SIZE bitmap, DWORD askOn);
// The thread on which CheckTitleHQSize may ask: the one that installed the
// titles' services.
DWORD TitleQuestionThread();
void SetTitleQuestionThread(DWORD thread);

// The frame with one reference, or null (missing object or record, a size
// below 1 x 1, an aspect outside 0.1..10, no visible text, no memory).
IZQVideoFrame* CreateBitmapFromRTF(PlayListEntry* object, SIZE output, double aspect);
