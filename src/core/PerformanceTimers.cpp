#include "core/PerformanceTimers.h"

#include "core/DiagnosticsServices.h"

#include "core/ServiceCall.h"

#include <algorithm>
#include <cstring>

namespace {

// clang-format off
constexpr PerformanceTimerRow kRows[kPerformanceTimerRows] = {
    {-1, "One Frame", false},            {0, "DrawBMP/AVI", false},        {1, "PrepareGBuff", false},
    {2, "GetVideoFrame", false},         {2, "YUY2 Restore", false},       {2, "Source Deinterlace", false},
    {2, "DoubleLines", true},            {2, "RedEye", true},              {2, "Presize", true},
    {2, "MoveZoomRot", false},           {2, "DoSingleFX", false},         {1, "Mix", false},
    {1, "PaintVideo", false},            {3, "FrameRead", false},          {13, "ZQVGetFileHandle", true},
    {13, "ZQVFileSeek", true},           {13, "ZQVFileRead", true},        {3, "Decompress", false},
    {3, "ZQVFieldToFrame", true},        {3, "ConvertVideo", true},        {3, "ConvertYV12ToYUY2", true},
    {19, "YUY2toRGB", true},             {19, "Resize", true},             {19, "BitmapCopy", true},
    {19, "Deinterlace", true},           {9, "FillDestBuffer", true},      {9, "GenSrcAlpha", true},
    {9, "ClearDestAlpha", true},         {9, "memcpy", true},              {9, "rowmemcpy", true},
    {9, "ZovStretch2", true},            {9, "iplResize", true},           {9, "iplWarpAffine", true},
    {9, "VJStretchHQ", true},            {9, "ZQSizePos", true},           {9, "3DResizePos", true},
    {9, "SmoothMove", true},             {10, "GenAlpha", true},           {10, "DoIntelGeomFX", true},
    {10, "DoIntelColorFX", true},        {10, "DoLeadGeomFX", true},       {10, "DoLeadColorFX", true},
    {10, "FX_ECHO", true},               {10, "FX_PALETTE", true},         {10, "FX_MOTIONDETECT", true},
    {10, "DoColorShiftFX", true},        {10, "DoColorQuantizeFX", true},  {10, "FX_SYM_VERT", true},
    {10, "FX_SYM_HORIZ", true},          {10, "FX_SYM_BOTH", true},        {10, "FX_MIRROR_VERT", true},
    {10, "FX_MIRROR_HORIZ", true},       {10, "RFX_BLUR", true},           {10, "RFX_SHARPEN", true},
    {10, "DoRGBShift", true},            {10, "ple_ColorMask", true},      {10, "RFX_BRIGHTNESS", true},
    {10, "FX_BRIGHT_GAMMA", true},       {10, "RFX_CONTRAST", true},       {10, "RFX_CLRCORR_LEVEL", true},
    {10, "FX_COLOR_COMPRESSION", true},  {10, "Fade", true},               {10, "RFX_BLEND", true},
    {10, "FX_ANTIFLIMMER", true},        {10, "SingleFX Plugins", true},   {1, "OutCache", true},
    {65, "BitmapCreate", true},          {65, "BitmapCopy2Cache", true},   {1, "InCache", true},
    {68, "BitmapCreate", true},          {68, "BitmapCopy2Cache", true},   {12, "PaintVideo Prepare", false},
    {12, "PaintVideo Direct", false},    {1, "VBI Wait", true},            {72, "VfW DrawDIBDraw", true},
    {72, "ZqVideoMode ColorConv", true}, {72, "ZqVideoMode ShowFrame", true}, {72, "ZqVideoMode Resize", true},
    {0, "StretchYUY2", true},            {0, "CombineHalf", true},         {0, "Encode", true},
    {0, "CalcAudio", true},              {0, "WriteAudio", true},          {-1, "ZQVGetAudioBuffer", true},
    {83, "ZQVReadAudioBuffer", true},    {84, "ZQVAGetFileHandle", true},  {84, "ZQVAudioSeek", true},
    {84, "ZQVAudioRead", true},          {83, "ZQVCopyAudioBuffer", true}, {-1, "WriteVideoFrame", true},
    {89, "FrameStamp", true},            {89, "ZQVFrameToField", true},    {89, "FrameCompress", true},
    {89, "ConvertYUY2ToYV12", true},     {89, "FileWrite", true},          {94, "ZQVWGetFileHandle", true},
    {94, "ZQVWFileSeek", true},          {94, "ZQVWFileWrite", true},      {-1, "WriteAudioBuffer", true},
    {98, "ZQVAWGetFileHandle", true},    {98, "ZQVAWFileSeek", true},      {98, "ZQVAWFileWrite", true},
    {-1, "TimeFuncVideo", true},         {-1, "VCRUpdate", true},          {-1, "PrepCacheFrame", true},
    {-1, "DrawCacheFrame", true},        {-1, "FrameExportTotal", true},   {-1, "FrameExportDiff", true},
    {-1, "DV Realtime Transmit Frame", true}, {-1, "MTP: Wait for free Link", true}, {-1, "MTP: sum encoding", true},
    {-1, "Commercial Frame Analysis", true},  {-1, "PrepareBitmapPreload", true},
};
// clang-format on

using NodeList = std::vector<std::unique_ptr<PerformanceTimerNode>>;

CPerfTimer* g_slots[kPerformanceTimerRows] = {};
NodeList g_roots;
int g_displayMode = PERFTIMERS_DYNAMIC_ADD;

int RowOfSlot(CPerfTimer** slot)
{
    if (slot < g_slots || slot >= g_slots + kPerformanceTimerRows)
        return -1;
    return int(slot - g_slots);
}

template <class Visit>
PerformanceTimerNode* FindNode(NodeList& nodes, Visit&& match)
{
    for (auto& node : nodes) {
        if (match(node.get()))
            return node.get();
        if (PerformanceTimerNode* found = FindNode(node->children, match))
            return found;
    }
    return nullptr;
}

template <class Action>
void ForEachBelow(PerformanceTimerNode* node, Action&& action)
{
    for (auto& child : node->children) {
        if (*child->slot)
            action(*child->slot);
        ForEachBelow(child.get(), action);
    }
}

template <class Action>
void ForEachTimer(NodeList& nodes, Action&& action)
{
    for (auto& node : nodes) {
        if (*node->slot)
            action(*node->slot);
        ForEachTimer(node->children, action);
    }
}

// Deletes the node's timers and empties their slots, children first.
void FreeNode(PerformanceTimerNode& node)
{
    for (auto& child : node.children)
        FreeNode(*child);
    node.children.clear();
    delete *node.slot;
    *node.slot = nullptr;
}

void FreeDynamicIn(NodeList& nodes)
{
    for (auto it = nodes.begin(); it != nodes.end();) {
        if ((*it)->dynamic) {
            FreeNode(**it);
            it = nodes.erase(it);
        } else {
            FreeDynamicIn((*it)->children);
            ++it;
        }
    }
}

} // namespace

const PerformanceTimerRow& GetPerformanceTimerRow(int row)
{
    return kRows[std::clamp(row, 0, kPerformanceTimerRows - 1)];
}

CPerfTimer** PerformanceTimerSlot(int row) { return row >= 0 && row < kPerformanceTimerRows ? &g_slots[row] : nullptr; }

int FindPerformanceTimerRow(const char* name)
{
    for (int row = 0; name && row < kPerformanceTimerRows; ++row)
        if (std::strcmp(kRows[row].name, name) == 0)
            return row;
    return -1;
}

int GetPerformanceTimerDisplayMode() { return g_displayMode; }

const std::vector<std::unique_ptr<PerformanceTimerNode>>& GetPerformanceTimerRoots() { return g_roots; }

PerformanceTimerNode* FindPerformanceTimerNode(const CPerfTimer* timer)
{
    if (!timer)
        return nullptr;
    return FindNode(g_roots, [timer](const PerformanceTimerNode* n) { return *n->slot == timer; });
}

bool IsPerformanceTimerNode(const PerformanceTimerNode* node)
{
    return node && FindNode(g_roots, [node](const PerformanceTimerNode* n) { return n == node; });
}

void CreatePerformanceTimer(CPerfTimer* parent, CPerfTimer** slot, const char* name, bool dynamic)
{
    if (!slot || *slot)
        return;
    PerformanceTimerNode* parentNode = FindPerformanceTimerNode(parent);
    NodeList& list = parentNode ? parentNode->children : g_roots;
    auto node = std::make_unique<PerformanceTimerNode>();
    node->slot = slot;
    node->parent = parentNode;
    node->dynamic = dynamic;
    *slot = new CPerfTimer(name);
    if (parentNode && *parentNode->slot && (*parentNode->slot)->IsRunning())
        (*slot)->StartAccumulating();
    list.push_back(std::move(node));
    GetDiagnosticsServices().TimerCreated(list.back().get());
}

void CreatePerformanceTimerBySlot(CPerfTimer** slot)
{
    const int row = RowOfSlot(slot);
    if (row < 0)
        return;
    const int parent = kRows[row].parent;
    CreatePerformanceTimer(parent >= 0 ? g_slots[parent] : nullptr, slot, kRows[row].name, kRows[row].dynamic);
}

void RegisterPermanentTimers()
{
    for (int row = 0; row < kPerformanceTimerRows; ++row)
        if (!kRows[row].dynamic)
            CreatePerformanceTimerBySlot(&g_slots[row]);
}

void RegisterAllPerformanceTimers()
{
    for (int row = 0; row < kPerformanceTimerRows; ++row)
        CreatePerformanceTimerBySlot(&g_slots[row]);
    g_displayMode = PERFTIMERS_ALL;
}

bool StartPerformanceTimer(CPerfTimer** slot, bool create, bool accumulateChildren)
{
    if (!slot)
        return false;
    if (create && !*slot)
        CreatePerformanceTimerBySlot(slot);
    if (!*slot)
        return false;
    if (accumulateChildren)
        if (PerformanceTimerNode* node = FindPerformanceTimerNode(*slot))
            ForEachBelow(node, [](CPerfTimer* t) { t->StartAccumulating(); });
    (*slot)->Start();
    return true;
}

void StopPerformanceTimer(CPerfTimer** slot, bool foldChildren)
{
    if (!slot || !*slot)
        return;
    if (foldChildren)
        if (PerformanceTimerNode* node = FindPerformanceTimerNode(*slot))
            ForEachBelow(node, [](CPerfTimer* t) { t->StopAccumulating(); });
    (*slot)->Stop();
}

void StartFramePerformanceTimers()
{
    if (!g_roots.empty())
        StartPerformanceTimer(g_roots.front()->slot, false, true);
}

void StopFramePerformanceTimers()
{
    if (!g_roots.empty())
        StopPerformanceTimer(g_roots.front()->slot, true);
}

void ResetAllPerformanceTimers()
{
    ForEachTimer(g_roots, [](CPerfTimer* t) { t->Reset(); });
}

void EnableAllPerformanceTimers(bool enable)
{
    ForEachTimer(g_roots, [enable](CPerfTimer* t) { t->SetEnabled(enable); });
}

void FreeDynamicPerformanceTimers()
{
    FreeDynamicIn(g_roots);
    g_displayMode = PERFTIMERS_DYNAMIC_ADD;
}

void FreePerformanceTimers()
{
    GetDiagnosticsServices().Close();
    for (auto& node : g_roots)
        FreeNode(*node);
    g_roots.clear();
}
