// Rich text streamed into the skinned rich edit: the format table,
// paragraph alignments and runs of the input are read, the formats of the
// whole text and of each paragraph's start are asked, and what the edit
// streams out must read back to the same text.
#include "FuzzInput.h"

#include "gui/controls/RichEditCtrlEx.h"
#include "gui/core/GuiLibrary.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Source {
    std::string_view bytes;
    size_t at = 0;
};

DWORD ReadChunk(DWORD_PTR cookie, BYTE* buffer, LONG size, LONG* done)
{
    auto* source = reinterpret_cast<Source*>(cookie);
    const size_t n = std::min(source->bytes.size() - source->at, static_cast<size_t>(size));
    std::memcpy(buffer, source->bytes.data() + source->at, n);
    source->at += n;
    *done = static_cast<LONG>(n);
    return 0;
}

DWORD WriteChunk(DWORD_PTR cookie, BYTE* buffer, LONG size, LONG* done)
{
    reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<char*>(buffer), static_cast<size_t>(size));
    *done = size;
    return 0;
}

// The edit's whole text in the program's rich text form.
std::string StreamOut(CZQ_RichEditCtrlEx& edit)
{
    std::string out;
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&out), 0, &WriteChunk};
    edit.StreamOut(SF_RTF, stream);
    return out;
}

bool StreamIn(CZQ_RichEditCtrlEx& edit, std::string_view bytes)
{
    Source source{bytes};
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&source), 0, &ReadChunk};
    edit.StreamIn(SF_RTF, stream);
    return stream.dwError == 0;
}

// Made once and kept (held by statics, so the leak checker sees them): the
// window layer is gone by the time static objects are destroyed.
CZQ_RichEditCtrlEx& Edit()
{
    static CWnd* parent = new CWnd;
    static CZQ_RichEditCtrlEx* edit = [] {
        parent->CreateEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0);
        auto* e = new CZQ_RichEditCtrlEx;
        const RECT r{0, 0, 280, 180};
        e->Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL, &r, parent, 100);
        return e;
    }();
    return *edit;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CreateGuiLibraryObjects();
    tev::fuzz::LeakCheckPause fontLibrary;
    (void)Edit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CZQ_RichEditCtrlEx& edit = Edit();
    tev::fuzz::LeakCheckPause fontLibrary; // the formats' fonts
    edit.SetWindowText("");
    if (!StreamIn(edit, std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    edit.SetSel(0, -1);
    CHARFORMAT2 format{};
    edit.GetSelectionCharFormat(&format);
    PARAFORMAT2 paragraph{};
    edit.GetParaFormat(&paragraph);
    const std::string first = StreamOut(edit);
    edit.SetWindowText("");
    if (!StreamIn(edit, first) || StreamOut(edit) != first)
        std::abort(); // what the edit writes it must read back unchanged
    return 0;
}
