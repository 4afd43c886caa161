// Small services of the model's unit for dialogs, loaders and tool bars:
// the text form of a GUID, the texts of mmio errors, the processor clock,
// the controls with help tips, shortening a text with dots, the drive
// roots, and taking a horizontal band of controls out of a window.
#pragma once

#include "platform/com/Com.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Window.h"

#include <string>
#include <vector>

// "%08X-%04x-%04X-%02X%02X%02X%02X%02X%02X%02X%02X": no braces, the second
// group in lower case, no dash between the fourth and fifth group.
std::string FormatGuid(const GUID& guid);
// Shows the text of an mmio error (MmioErrorText of the project files) (a trace line on a system of major version 6);
// always 0.
int ReportMmioError(UINT code);
// The processor clock in kHz measured over the given milliseconds.
int64_t MeasureCpuClockKHz(int milliseconds);
int IsHelpTipControl(int id);
// Overwrites the text's end (or start) with "..." until it fits the width
// in the device context's font; a text that fits stays as it is.
void FitTextWithEllipsis(HDC dc, std::string& text, int width, bool dotsAtStart);
// One root "X:\" per mapped drive, in letter order.
void ListLogicalDrives(std::vector<std::string>& roots);
// Destroys the children inside the band [top, bottom) of the window's
// client area; the others move up by the band's height or shrink by their
// overlap with it (moved only with the flag).
void CollapseWindowBand(HWND window, int top, int bottom, bool move);
// Unlinks and frees every entry of SampleBase's list of file records; the
// main window calls it when it closes.
void FreeFileRecords();
// Puts the mixer's windows and the audio recording window at the top of the
// z-order without activating, moving or sizing them.
void RaiseFloatingWindows();
