// A variable set to a value for the life of a scope and given its old value
// back on every way out of it.
#pragma once

#include <utility>

template <class T>
class ScopedAssign {
public:
    ScopedAssign(T& variable, T value) : m_variable(variable), m_saved(std::exchange(variable, std::move(value))) {}
    ~ScopedAssign() { m_variable = std::move(m_saved); }
    ScopedAssign(const ScopedAssign&) = delete;
    ScopedAssign& operator=(const ScopedAssign&) = delete;

private:
    T& m_variable;
    T m_saved;
};
