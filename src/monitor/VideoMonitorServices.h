// The ways of the rest of the program to the video monitor: finding it,
// opening and closing it, its picture size, resizing it to a picture size
// or a row of the size table, fitting it to a project, changing a project's
// video format (with the preview precision rule for high-definition
// pictures) and the project whose file the transport previews in it.
#pragma once

#include "platform/win32/Geometry.h"

#include <cstdint>
#include <string>

class CGraphics;
struct GUID;
struct ProjektInfo;

CGraphics* GetVideoMonitorPtr();
constexpr int GetVideoMonitorTemplateId() { return 299; }
bool IsVideoMonitorLayoutFlagSet();
int OpenVideoMonitorWindow(bool show);
void DestroyVideoMonitor();
void RefreshVideoMonitorPicture();
// The project the monitor shows: the playing one.
ProjektInfo* GetActiveProjectChecked();
// 0 without monitor.
int EnableVideoMonitorToolTips(bool on);
// Shows or hides the monitor's pane in the active layout.
void ShowVideoMonitorPane(bool show);
// The monitor's region becomes the active one on the output device.
void ActivateMonitorDeviceRegion();
RECT GetVideoMonitorWindowRect();
// On top, shown; 0 without monitor.
int SetVideoMonitorWindowRect(const RECT& rect);
// The monitor's pane as the active layout holds it; false when it holds none.
bool GetVideoMonitorPaneRect(RECT* out);
// The display name of a video mode (0, 6, 3 and 4); "unknown" for any other.
std::string LookupResourceName(int32_t modeId);
// One sample past a millisecond later, unless that reaches the project's end.
int32_t NudgePreviewPosition(const ProjektInfo* project, int32_t position);

int GetVideoMonitorWidth();
int GetVideoMonitorHeight();
// kind 0: client coordinates, 1: moved to the origin, 2: screen coordinates.
RECT GetVideoMonitorPictureRect(int kind);
// The frames the monitor's video mode has presented since it started; 0
// without monitor or mode, or with a mode that keeps no count.
uint64_t GetVideoMonitorPresentedFrames();

// True when the picture now has exactly that size.
bool ResizeVideoMonitorTo(int width, int height);
// The picture size the active layout gives the monitor by default.
void ResizeVideoMonitorToLayout();
SIZE ComputeMonitorSizeForProject(ProjektInfo* project, bool fitToTable);
// flags 1: fit to the size table; 4: resize without asking.
bool FitVideoMonitorToProject(ProjektInfo* project, uint32_t flags);

// The preview precision after a format change to a picture of that height:
// full resolution (1) gives way to half (2) from 720 lines, the partial
// ones (2, 4, 8) to full below; the other bits stay.
int32_t AdjustPreviewPrecision(int32_t precision, int32_t height);
// flags 1: notify the change; 2: apply the precision rule; 4: fit the monitor.
void ApplyProjectVideoFormat(ProjektInfo* project, SIZE size, double aspect, double frameRate, uint32_t flags);
bool SetProjectVideoFormat(ProjektInfo* project, SIZE size, double aspect, double frameRate, int32_t precision,
                           uint32_t flags);

// The project whose file the transport previews; null when none or gone.
ProjektInfo* GetVideoMonitorProject();
bool SetVideoMonitorProject(ProjektInfo* project);
void ClearVideoMonitorProject();
// The project open for the file, else a new wave project made from it;
// either becomes the monitor's project. Null when there is neither.
ProjektInfo* OpenVideoMonitorProjectForFile(const char* path, ProjektInfo* parent, double value, const GUID& module);
void ResetVideoMonitor();

// Fills the monitor services and enters the monitor into the layout.
void InstallMonitorServices();
void RemoveMonitorServices();
