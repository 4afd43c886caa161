#include "gui/render/SimpleString.h"

#include <algorithm>

void SimpleString::Draw(const RenderTargetPtr& target, const RECT& origin)
{
    if (!target)
        return;
    const int left = origin.left + m_position.x, top = origin.top + m_position.y;
    target->DrawText(m_text, m_style, {left, top, left + m_size.cx, top + m_size.cy}, &m_descent, 0);
}

RECT SimpleString::Measure(const RenderTargetPtr& target)
{
    if (m_stale && target) {
        m_size = target->DrawText(m_text, m_style, {0, 0, 0, 0}, &m_descent, DT_CALCRECT);
        m_stale = false;
    }
    return GetRect();
}

void SimpleString::SetStyle(const TextStyle& style)
{
    m_style = style;
    m_stale = true;
}

void SimpleString::SetText(const std::string& text)
{
    m_text = text;
    m_stale = true;
}

std::string ReplacedAll(const std::string& source, const std::string& searched, const std::string& replacement)
{
    if (searched.empty())
        return source;
    std::string result;
    size_t from = 0;
    for (size_t at; (at = source.find(searched, from)) != std::string::npos; from = at + searched.size())
        result.append(source, from, at - from).append(replacement);
    return result.append(source, from);
}

void SimpleString::ReplaceAll(const std::string& searched, const std::string& replacement)
{
    m_text = ReplacedAll(m_text, searched, replacement);
    m_stale = true;
}

void SimpleString::RemoveAll(char c)
{
    m_text.erase(std::remove(m_text.begin(), m_text.end(), c), m_text.end());
    m_stale = true;
}
