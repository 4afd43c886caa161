#include "gui/render/LanguageMapper.h"

#include "gui/render/HyperLink.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

using namespace markup;

EntityPtr XAMLLanguageMapper::CreateEntityByName(const std::string& name)
{
    const std::string lower = ToLower(name);
    if (lower == kTextBlock)
        return std::make_shared<SimpleString>(); // takes no room in the layout
    if (lower == kLineBreak)
        return std::make_shared<SpecialCharacter>(SpecialCharacter::kLineBreak);
    if (lower == kHyperlink)
        return std::make_shared<HyperLink>();
    return nullptr;
}

EntityPtr XAMLLanguageMapper::CreateEntity(const XMLNodePtr& node)
{
    return node ? CreateEntityByName(node->GetName()) : nullptr;
}

void XAMLLanguageMapper::ApplyStyle(const XMLNodePtr& node, TextStyle& style)
{
    if (!node)
        return;
    const std::string name = node->GetName();
    if (name == kTextBlock) {
        if (node->GetAttribute(kFontWeight) == kBold)
            style.weight = kBoldWeight;
        if (std::string family = node->GetAttribute(kFontFamily); !family.empty())
            style.faceName = family;
        if (std::string size = node->GetAttribute(kFontSize); !size.empty())
            style.height = static_cast<int>(std::clamp(ParseNumber(size, false), -kMaxFontHeight, kMaxFontHeight));
        if (std::string colour = node->GetAttribute(kForeground); !colour.empty())
            style.color = ParseColor(colour);
    } else if (name == kHyperlink) {
        style.underline = 1;
    } else if (name == kItalic) {
        style.italic = 1;
    } else if (name == kBold) {
        style.weight = kBoldWeight;
    }
}

void XAMLLanguageMapper::ApplyAttributes(EntityPtr entity, const XMLNodePtr& node, TextStyle& style)
{
    ApplyStyle(node, style);
    auto* link = dynamic_cast<HyperLink*>(entity.get());
    if (!link || node->GetName() != kHyperlink)
        return;
    link->SetNavigateURL(node->GetAttribute(kNavigateUrl));
    link->SetText(node->GetAttribute(kContent));
    style.color = {0, 0, 255};
    link->SetStyle(style);
}

void XAMLLanguageMapper::GetAlignment(const XMLNodePtr& node, int& horizontal, int&)
{
    if (!node || node->GetName() != kTextBlock)
        return;
    const std::string alignment = node->GetAttribute(kTextAlignment);
    if (alignment == kCenter)
        horizontal = 1;
    else if (alignment == kRight)
        horizontal = 2;
    else if (alignment == kLeft)
        horizontal = 0;
}

std::string XAMLLanguageMapper::ToLower(const std::string& text)
{
    std::string lower = text;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

long XAMLLanguageMapper::ParseNumber(const std::string& text, bool base16)
{
    return std::strtol(text.c_str(), nullptr, base16 ? 16 : 10);
}

ColorRGB XAMLLanguageMapper::ParseColor(const std::string& text)
{
    if (text.size() == 7 && text.find('#') != std::string::npos) {
        const auto channel = [&](size_t at) {
            return static_cast<unsigned char>(ParseNumber(text.substr(at, 2), true));
        };
        return {channel(1), channel(3), channel(5)};
    }
    const std::string name = ToLower(text);
    if (name == "blue")
        return {0, 0, 255};
    if (name == "red")
        return {255, 0, 0};
    if (name == "green")
        return {0, 255, 0};
    return {};
}
