#include "gui/core/CreateCtrlBase.h"

#include "core/PathNames.h"
#include "gui/core/DIBList.h"
#include "gui/core/GuiLibrary.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/MessageBox.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CZQ_CreateCtrlBase, CObject)

namespace {

constexpr const char* kBitmapKeys[ZQLB_COUNT] = {
    "bitmap_default",        "bitmap_pressed",        "bitmap_disabled",        "bitmap_highlighted",
    "bitmap_dialog_default", "bitmap_dialog_pressed", "bitmap_dialog_disabled", "bitmap_dialog_highlighted"};

} // namespace

const ZQLegacyStyleValue* ZQLegacyControlDescription::Find(const char* key) const
{
    for (const ZQLegacyStyleValue& value : values)
        if (key && std::strcmp(value.key, key) == 0)
            return &value;
    return nullptr;
}

CZQ_CreateCtrlBase::CZQ_CreateCtrlBase() = default;

CZQ_CreateCtrlBase::~CZQ_CreateCtrlBase()
{
    ReleaseBitmaps();
    SetReader(nullptr);
}

int CZQ_CreateCtrlBase::DescribeDialog(int, ZQLegacyControlDescription*) { return 0; }
int CZQ_CreateCtrlBase::DescribeFrame(int, ZQLegacyControlDescription*) { return 0; }
int CZQ_CreateCtrlBase::DescribeStatic(int, ZQLegacyControlDescription*) { return 0; }
int CZQ_CreateCtrlBase::DescribeButton(int, ZQLegacyControlDescription*) { return 0; }
int CZQ_CreateCtrlBase::DescribeFader(int, ZQLegacyControlDescription*) { return 0; }
int CZQ_CreateCtrlBase::DescribeEdit(int, ZQLegacyControlDescription*) { return 0; }
int CZQ_CreateCtrlBase::DescribeComboBox(int, ZQLegacyControlDescription*) { return 0; }
int CZQ_CreateCtrlBase::DescribePeakMeter(int, ZQLegacyControlDescription*) { return 0; }
int CZQ_CreateCtrlBase::DescribeKnob(int, ZQLegacyControlDescription*) { return 0; }
int CZQ_CreateCtrlBase::DescribeSpinButtons(int, ZQLegacyControlDescription*) { return 0; }

void CZQ_CreateCtrlBase::CopyName(std::string& destination, const char* name) { destination = name ? name : ""; }

void CZQ_CreateCtrlBase::JoinPath(std::string& destination, const char* first, const char* second)
{
    destination = std::string(first ? first : "") + (second ? second : "");
}

int CZQ_CreateCtrlBase::LoadBitmapSet(const char* section, CWnd* owner, uint32_t flags, const char* fallback,
                                      const char* iniFile, const char* folder,
                                      const std::array<const char*, ZQLB_COUNT>& defaults)
{
    if (!owner)
        return 0;
    m_owner = owner;
    m_flags = flags;
    std::string iniPath;
    if (iniFile && *iniFile)
        JoinPath(iniPath, folder, iniFile);
    std::string name;
    CopyName(name, section);
    SetDefaults(iniPath.c_str(), name.c_str());
    SetReader(nullptr); // a reader of an earlier style must not answer for this one
    if (!(flags & ZQCC_NO_OWN_READER) && !iniPath.empty()) {
        m_reader = std::make_unique<CZQIniFileReader>();
        SetReader(m_reader->Open(iniPath.c_str()) ? m_reader.get() : nullptr);
    }
    m_section = name;
    m_folder = folder ? folder : "";
    ReleaseBitmaps();

    CZQ_DIBList* list = GetDIBList();
    for (int i = 0; i < ZQLB_COUNT; ++i) {
        const char* def = defaults[static_cast<size_t>(i)] ? defaults[static_cast<size_t>(i)] : "";
        char value[kValueRoom];
        GetValue(value, def, kBitmapKeys[i], "", "", i < ZQLB_DIALOG_DEFAULT && fallback ? fallback : "");
        if (*value && list) {
            // Older skins write their paths with backslashes.
            const std::string path = ForwardSlashes(m_folder + value);
            m_pictures[static_cast<size_t>(i)] = list->AcquirePicture(path.c_str(), (flags & ZQCC_KEEP_PICTURES) != 0);
        }
        if (*def && !m_pictures[static_cast<size_t>(i)]) {
            ShowMissing("Dialog bitmap missing: ", m_folder.c_str(), def, "!");
            return 0;
        }
    }
    for (int i = 0; i < ZQLB_COUNT; ++i)
        if (CZQ_DIB* picture = m_pictures[static_cast<size_t>(i)])
            m_bitmaps[static_cast<size_t>(i)].AttachNotOwned(picture->GetHeader(), picture->GetBits());
    return 1;
}

void CZQ_CreateCtrlBase::ReleaseBitmaps()
{
    CZQ_DIBList* list = GetDIBList();
    for (size_t i = 0; i < m_pictures.size(); ++i) {
        m_bitmaps[i].Free();
        if (m_pictures[i] && list)
            list->ReleasePicture(&m_pictures[i]);
        m_pictures[i] = nullptr;
    }
}

void CZQ_CreateCtrlBase::ShowMissing(const char* a, const char* b, const char* c, const char* d) const
{
    if (!(m_flags & ZQCC_SHOW_MISSING))
        return;
    const std::string text = std::string(a ? a : "") + (b ? b : "") + (c ? c : "") + (d ? d : "");
    MessageBox(m_owner ? m_owner->GetSafeHwnd() : nullptr, text.c_str(), "", MB_OK);
}

std::array<const CZQ_DIB*, ZQLB_COUNT> CZQ_CreateCtrlBase::SharedBitmaps() const
{
    std::array<const CZQ_DIB*, ZQLB_COUNT> shared{};
    for (size_t i = 0; i < shared.size(); ++i)
        shared[i] = &m_bitmaps[i];
    return shared;
}
