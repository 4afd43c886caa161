// The service tables a lower layer keeps for the subsystems above it, and
// calls through their entries. An empty entry means the provider is not there (not
// built, not started, or a test leaves it out): a call that wants no answer
// is skipped, a call that wants one gets the neutral answer the caller names.
#pragma once

#include <type_traits>
#include <utility>

// The one instance of a service table, empty until its provider fills it.
template <typename Table>
Table& ServiceTable()
{
    static Table table;
    return table;
}

template <typename... Params, typename... Args>
void Call(void (*entry)(Params...), Args&&... args)
{
    if (entry)
        entry(std::forward<Args>(args)...);
}

template <typename Result, typename... Params, typename Neutral, typename... Args>
requires(!std::is_void_v<Result>) Result Call(Result (*entry)(Params...), Neutral&& neutral, Args&&... args)
{
    return entry ? entry(std::forward<Args>(args)...) : static_cast<Result>(std::forward<Neutral>(neutral));
}
