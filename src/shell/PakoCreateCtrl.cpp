#include "shell/PakoCreateCtrl.h"

#include <cstring>

namespace {

constexpr auto kRect = ZQLegacyStyleValue::Rect;
constexpr auto kColor = ZQLegacyStyleValue::Color;
constexpr auto kFont = ZQLegacyStyleValue::Font;

struct StyleKey {
    const char* key;
    ZQLegacyStyleValue::Kind kind;
    const char* def; // the value, or a font's face
    const char* paramKey = nullptr;
    const char* paramDef = nullptr;
};

// Every style key with its built-in default, in reading order: dialog,
// caption, frame, static, button, combo box, fader, edit, spin buttons,
// peak meter, knob.
constexpr StyleKey kStyleKeys[] = {
    {"dialog_bkgcolor", kColor, "217 220 224"},
    {"texmap_caption_textcolor", kColor, "95 104 117"},
    {"texmap_caption_inactive_textcolor", kColor, "187 187 187"},
    {"frame_default_textcolor", kColor, "80 96 124"},
    {"frame_client_color", kColor, "75 75 76"},
    {"frame_graph_interiorcolor", kColor, "76 81 86"},
    {"frame_black_interiorcolor", kColor, "0 0 0"},
    {"frame_kavrel_placement", kRect, "0 40 100 50"},
    {"frame_tipwindow_placement", kRect, "12 303 32 313"},
    {"frame_subline_placement", kRect, "0 50 100 80"},
    {"frame_default_placement", kRect, "0 80 100 130"},
    {"frame_nocaption_placement", kRect, "0 98 100 130"},
    {"frame_horizontalline_placement", kRect, "50 204 100 206"},
    {"frame_verticalline_placement", kRect, "0 253 2 301"},
    {"frame_graph_placement", kRect, "0 130 50 155"},
    {"frame_black_placement", kRect, "50 130 100 155"},
    {"frame_kavrel_margins", kRect, "2 2 2 2"},
    {"frame_tipwindow_margins", kRect, "2 2 2 2"},
    {"frame_default_margins", kRect, "5 20 5 5"},
    {"frame_nocaption_margins", kRect, "5 5 5 5"},
    {"frame_graph_margins", kRect, "7 7 7 7"},
    {"frame_default_font", kFont, "Arial", "frame_default_fontstyle", "14 700 0 0"},
    {"static_default_textcolor", kColor, "105 115 145"},
    {"static_default_activetextcolor", kColor, "6 13 39"},
    {"static_info_textcolor", kColor, "0 0 0"},
    {"static_status_textcolor", kColor, "0 0 0"},
    {"static_info_placement", kRect, "0 155 100 175"},
    {"static_subline_placement", kRect, "124 187 138 212"},
    {"static_status_placement", kRect, "100 187 114 206"},
    {"static_step1_placement", kRect, "80 258 110 288"},
    {"static_step2_placement", kRect, "110 258 140 288"},
    {"static_step3_placement", kRect, "140 258 170 288"},
    {"static_step4_placement", kRect, "170 258 200 288"},
    {"static_info_margins", kRect, "10 0 10 0"},
    {"static_subline_margins", kRect, "4 0 4 0"},
    {"static_subline_textmargins", kRect, "2 5 2 0"},
    {"static_status_textmargins", kRect, "3 3 3 3"},
    {"static_default_font", kFont, "Arial", "static_default_fontstyle", "14 700 0 0"},
    {"static_defaultsmall_font", kFont, "MS Sans Serif", "static_defaultsmall_fontstyle", "14 0 0 0"},
    {"static_info_font", kFont, "MS Sans Serif", "static_info_fontstyle", "14 400 0 0"},
    {"static_status_font", kFont, "MS Sans Serif", "static_status_fontstyle", "14 400 0 0"},
    {"button_subline_textcolor", kColor, "196 210 223"},
    {"button_subline_textcolorpressed", kColor, "255 255 255"},
    {"button_subline_textcolordisabled", kColor, "80 96 124"},
    {"button_subline_textcolorhighlighted", kColor, "255 255 255"},
    {"button_default_textcolor", kColor, "125 138 152"},
    {"button_default_textcolorpressed", kColor, "255 255 255"},
    {"button_default_textcolordisabled", kColor, "192 192 192"},
    {"button_default_textcolorhighlighted", kColor, "255 255 255"},
    {"button_subline_placement", kRect, "100 67 150 92"},
    {"button_tab_placement", kRect, "114 187 124 210"},
    {"button_default_placement", kRect, "150 68 200 91"},
    {"button_default_secondplacement", kRect, "150 352 200 375"},
    {"button_defaultsmall_placement", kRect, "151 41 199 61"},
    {"button_doubleframe_placement", kRect, "101 41 149 66"},
    {"button_doubleframe_secondplacement", kRect, "101 353 149 378"},
    {"button_checkbox_placement", kRect, "108 97 150 117"},
    {"button_checkbox_secondplacement", kRect, "8 55 50 75"},
    {"button_sublinecheckbox_placement", kRect, "58 357 100 377"},
    {"button_radio_placement", kRect, "157 96 200 116"},
    {"button_radio_secondplacement", kRect, "57 54 100 74"},
    {"button_home_placement", kRect, "1 1 39 39"},
    {"button_rewind_placement", kRect, "39 1 77 39"},
    {"button_stop_placement", kRect, "78 1 116 39"},
    {"button_play_placement", kRect, "119 0 159 40"},
    {"button_fastforward_placement", kRect, "162 1 200 39"},
    {"button_stepforward_placement", kRect, "124 288 162 326"},
    {"button_stepback_placement", kRect, "85 288 123 326"},
    {"button_pause_placement", kRect, "46 288 84 326"},
    {"button_recordstop_placement", kRect, "106 213 152 257"},
    {"button_record_placement", kRect, "153 213 199 257"},
    {"button_close_placement", kRect, "139 188 163 207"},
    {"button_minimize_placement", kRect, "101 142 125 161"},
    {"button_maximize_placement", kRect, "127 142 151 161"},
    {"button_restore_placement", kRect, "56 225 80 244"},
    {"button_browse_placement", kRect, "164 187 200 212"},
    {"button_minus_placement", kRect, "82 215 104 235"},
    {"button_plus_placement", kRect, "82 237 104 257"},
    {"button_moveup_placement", kRect, "23 328 110 351"},
    {"button_movedown_placement", kRect, "112 328 199 351"},
    {"button_previous_placement", kRect, "110 162 155 187"},
    {"button_next_placement", kRect, "155 162 200 187"},
    {"button_scrollleft_placement", kRect, "0 210 16 224"},
    {"button_scrollright_placement", kRect, "34 210 50 224"},
    {"button_scrollup_placement", kRect, "16 253 30 269"},
    {"button_scrolldown_placement", kRect, "16 287 30 303"},
    {"button_subline_margins", kRect, "10 0 10 0"},
    {"button_subline_textmargins", kRect, "5 0 5 0"},
    {"button_subline_focusmargins", kRect, "4 4 4 4"},
    {"button_default_focusmargins", kRect, "4 3 4 3"},
    {"button_defaultsmall_textmargins", kRect, "3 0 3 0"},
    {"button_defaultsmall_focusmargins", kRect, "3 2 3 2"},
    {"button_doubleframe_focusmargins", kRect, "4 3 4 3"},
    {"button_checkbox_margins", kRect, "15 15 0 0"},
    {"button_checkbox_textmargins", kRect, "17 -1 0 0"},
    {"button_checkbox_focusmargins", kRect, "15 0 0 6"},
    {"button_radio_margins", kRect, "15 15 0 0"},
    {"button_radio_textmargins", kRect, "18 0 0 0"},
    {"button_tab_margins", kRect, "4 0 4 0"},
    {"button_subline_font", kFont, "Arial", "button_subline_fontstyle", "14 700 0 0"},
    {"combo_default_textcolor", kColor, "74 79 105"},
    {"combo_default_textcolorselected", kColor, "74 79 105"},
    {"combo_default_textcolordisabled", kColor, "128 128 128"},
    {"combo_default_menucolor", kColor, "243 244 248"},
    {"combo_default_menucolorselected", kColor, "222 225 230"},
    {"combo_default_placement", kRect, "152 143 199 162"},
    {"combo_default_buttonplacement", kRect, "180 143 199 162"},
    {"combo_default_font", kFont, "Arial", "combo_default_fontstyle", "14 0 0 0"},
    {"fader_horizontal_placement", kRect, "0 190 50 210"},
    {"fader_vertical_placement", kRect, "0 324 20 374"},
    {"fader_playposition_placement", kRect, "0 189 50 210"},
    {"fader_horizontal_defaultplacement", kRect, "10 190 40 210"},
    {"fader_vertical_defaultplacement", kRect, "0 334 20 364"},
    {"fader_horizontal_thumbplacement", kRect, "0 238 26 253"},
    {"fader_vertical_thumbplacement", kRect, "44 250 59 276"},
    {"fader_playposition_thumbplacement", kRect, "50 205 80 225"},
    {"fader_slidehorz_placement", kRect, "50 190 100 204"},
    {"fader_slidehorz_thumbplacement", kRect, "26 238 47 250"},
    {"fader_slidevert_placement", kRect, "2 253 16 303"},
    {"fader_slidevert_thumbplacement", kRect, "0 303 12 324"},
    {"fader_scrollhorz_placement", kRect, "16 210 34 224"},
    {"fader_scrollhorz_thumbplacement", kRect, "0 224 50 238"},
    {"fader_scrollvert_placement", kRect, "16 269 30 287"},
    {"fader_scrollvert_thumbplacement", kRect, "30 253 44 303"},
    {"fader_horizontal_margins", kRect, "10 0 10 0"},
    {"fader_vertical_margins", kRect, "0 5 0 5"},
    {"fader_horizontal_thumbmargins", kRect, "2 0 1 0"},
    {"fader_vertical_thumbmargins", kRect, "0 2 0 2"},
    {"fader_slidehorz_margins", kRect, "10 0 10 0"},
    {"fader_slidevert_margins", kRect, "0 10 0 10"},
    {"fader_scrollhorz_margins", kRect, "5 0 5 0"},
    {"fader_scrollhorz_thumbmargins", kRect, "1 0 1 0"},
    {"fader_scrollvert_margins", kRect, "0 5 0 5"},
    {"fader_scrollvert_thumbmargins", kRect, "0 1 0 1"},
    {"edit_default_textcolor", kColor, "0 0 0"},
    {"edit_default_bkgcolor", kColor, "248 247 252"},
    {"edit_default_placement", kRect, "101 118 179 142"},
    {"edit_default_margins", kRect, "4 2 5 3"},
    {"edit_default_font", kFont, "MS Sans Serif", "edit_default_fontstyle", "8 0 0 0"},
    {"spin_edit_upplacement", kRect, "183 118 199 128"},
    {"spin_edit_downplacement", kRect, "183 131 199 142"},
    {"spin_embedded_upplacement", kRect, "183 121 197 129"},
    {"spin_embedded_downplacement", kRect, "183 130 197 139"},
    {"spin_edit_upmargins", kRect, "0 3 5 0"},
    {"spin_edit_downmargins", kRect, "0 0 5 3"},
    {"spin_edit_correction", kRect, "0 0 0 1"},
    {"peak_default_placement", kRect, "0 175 96 190"},
    {"peak_default_margins", kRect, "2 0 4 0"},
    {"knob_default_placement", kRect, "200 252 237 289"},
};

bool InRange(int kind, int first, int last) { return kind >= first && kind <= last; }

} // namespace

int CZQPako_CreateCtrl::LoadStyle(const char* section, CWnd* owner, uint32_t flags, const char* iniFile,
                                  const char* folder, const char* dialogDefault, const char* dialogPressed,
                                  const char* dialogDisabled, const char* dialogHighlighted)
{
    const std::array<const char*, ZQLB_COUNT> defaults = {"zqgui.4.0/vcr/zqgui4_0_default_vcr.bmp",
                                                          "zqgui.4.0/vcr/zqgui4_0_default_down_vcr.bmp",
                                                          "zqgui.4.0/vcr/zqgui4_0_default_dis_vcr.bmp",
                                                          "zqgui.4.0/vcr/zqgui4_0_default_high_vcr.bmp",
                                                          dialogDefault,
                                                          dialogPressed,
                                                          dialogDisabled,
                                                          dialogHighlighted};
    if (!LoadBitmapSet(section, owner, flags, kPakoStyleDefault, iniFile, folder, defaults))
        return 0;
    std::vector<ZQLegacyStyleValue> style;
    style.reserve(std::size(kStyleKeys));
    for (const StyleKey& k : kStyleKeys) {
        ZQLegacyStyleValue value;
        value.key = k.key;
        value.kind = k.kind;
        switch (k.kind) {
        case ZQLegacyStyleValue::Rect: ReadRect(&value.rect, k.def, k.key, "", "", kPakoStyleDefault); break;
        case ZQLegacyStyleValue::Color: ReadColor(&value.color, k.def, k.key, "", "", kPakoStyleDefault); break;
        case ZQLegacyStyleValue::Font:
            ReadFont(&value.font, k.def, k.paramDef, k.key, k.paramKey, "", "", kPakoStyleDefault);
            break;
        }
        style.push_back(value);
    }
    m_style = std::move(style);
    return 1;
}

const ZQLegacyStyleValue* CZQPako_CreateCtrl::FindStyleValue(const char* key) const
{
    for (const ZQLegacyStyleValue& value : m_style)
        if (key && std::strcmp(value.key, key) == 0)
            return &value;
    return nullptr;
}

int CZQPako_CreateCtrl::Describe(int kind, ZQLegacyControlDescription* record, const char* prefix,
                                 std::initializer_list<const char*> extra)
{
    record->kind = kind;
    record->bitmaps = SharedBitmaps();
    record->values.clear();
    const size_t length = prefix ? std::strlen(prefix) : 0;
    for (const ZQLegacyStyleValue& value : m_style) {
        bool wanted = prefix && std::strncmp(value.key, prefix, length) == 0;
        for (const char* key : extra)
            wanted = wanted || std::strcmp(value.key, key) == 0;
        if (wanted)
            record->values.push_back(value);
    }
    return 1;
}

int CZQPako_CreateCtrl::DescribeDialog(int kind, ZQLegacyControlDescription* record)
{
    return record && kind == 1001 ? Describe(kind, record, nullptr, {"dialog_bkgcolor"}) : 0;
}

int CZQPako_CreateCtrl::DescribeFrame(int kind, ZQLegacyControlDescription* record)
{
    return record && kind == 1 ? Describe(kind, record, nullptr,
                                          {"frame_default_placement", "frame_default_margins", "frame_default_font",
                                           "frame_default_textcolor"})
                               : 0;
}

int CZQPako_CreateCtrl::DescribeStatic(int kind, ZQLegacyControlDescription* record)
{
    return record && (kind == 1 || InRange(kind, 1002, 1009)) ? Describe(kind, record, "static_", {"dialog_bkgcolor"})
                                                              : 0;
}

int CZQPako_CreateCtrl::DescribeButton(int kind, ZQLegacyControlDescription* record)
{
    const bool answered = kind == 6 || kind == 10 || InRange(kind, 1001, 1004) || kind == 1006 ||
                          InRange(kind, 1008, 1033);
    return record && answered ? Describe(kind, record, "button_") : 0;
}

int CZQPako_CreateCtrl::DescribeFader(int kind, ZQLegacyControlDescription* record)
{
    return record && InRange(kind, 1001, 1007) ? Describe(kind, record, "fader_") : 0;
}

int CZQPako_CreateCtrl::DescribeEdit(int kind, ZQLegacyControlDescription* record)
{
    return record && kind == 1 ? Describe(kind, record, "edit_", {"dialog_bkgcolor"}) : 0;
}

int CZQPako_CreateCtrl::DescribeComboBox(int kind, ZQLegacyControlDescription* record)
{
    return record && kind == 1 ? Describe(kind, record, "combo_") : 0;
}

int CZQPako_CreateCtrl::DescribePeakMeter(int kind, ZQLegacyControlDescription* record)
{
    return record && kind == 1001 ? Describe(kind, record, nullptr, {"peak_default_margins"}) : 0;
}

int CZQPako_CreateCtrl::DescribeSpinButtons(int kind, ZQLegacyControlDescription* record)
{
    return record && (kind == 1001 || kind == 1002) ? Describe(kind, record, "spin_") : 0;
}
