// The one exception of the markup text engine: every failure of its XML
// reader, entity builder and layout is thrown as this, carrying a text that
// names the class and operation. Its users catch it and draw nothing.
#pragma once

#include <string>
#include <utility>

class DefaultException {
public:
    explicit DefaultException(std::string message) : m_message(std::move(message)) {}
    virtual ~DefaultException() = default;

    const std::string& GetMessage() const { return m_message; }

private:
    std::string m_message;
};
