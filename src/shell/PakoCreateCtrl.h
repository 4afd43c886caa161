// The program's control factory on legacy skin files: a style section
// with the program's fallback section "Pako-StyleDefault", its standard
// button bitmaps and built-in defaults for every style value, handed out
// to the controls of each class by kind.
#pragma once

#include "gui/core/CreateCtrlBase.h"

#include <initializer_list>
#include <vector>

constexpr const char* kPakoStyleDefault = "Pako-StyleDefault";

class CZQPako_CreateCtrl : public CZQ_CreateCtrlBase {
public:
    // Loads the bitmap set (the program's button bitmaps where the style
    // names none) and then every style value. 0, with no value read, when
    // a required bitmap is missing.
    int LoadStyle(const char* section, CWnd* owner, uint32_t flags, const char* iniFile, const char* folder,
                  const char* dialogDefault, const char* dialogPressed, const char* dialogDisabled,
                  const char* dialogHighlighted);
    bool IsStyleLoaded() const { return !m_style.empty(); }
    // A value of the loaded style by its key, or null.
    const ZQLegacyStyleValue* FindStyleValue(const char* key) const;

    int DescribeDialog(int kind, ZQLegacyControlDescription* record) override;
    int DescribeFrame(int kind, ZQLegacyControlDescription* record) override;
    int DescribeStatic(int kind, ZQLegacyControlDescription* record) override;
    int DescribeButton(int kind, ZQLegacyControlDescription* record) override;
    int DescribeFader(int kind, ZQLegacyControlDescription* record) override;
    int DescribeEdit(int kind, ZQLegacyControlDescription* record) override;
    int DescribeComboBox(int kind, ZQLegacyControlDescription* record) override;
    int DescribePeakMeter(int kind, ZQLegacyControlDescription* record) override;
    int DescribeSpinButtons(int kind, ZQLegacyControlDescription* record) override;

private:
    // Fills the record with the values whose keys begin with `prefix` and
    // with those named in `extra`.
    int Describe(int kind, ZQLegacyControlDescription* record, const char* prefix,
                 std::initializer_list<const char*> extra = {});

    std::vector<ZQLegacyStyleValue> m_style; // in the order of the key table
};
