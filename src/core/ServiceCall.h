// How a lower layer reaches the subsystems above it.
//
// Each subsystem that offers services to the layers below it has one table,
// named after it (ViewServices, DiscServices...) and declared in the lowest
// layer that calls it. Every entry is declared once in that table with its
// neutral answer beside it:
//
//     struct ViewServices : ServiceTableBase {
//         static constexpr ServiceProvider kProvider{"ViewServices", 17, "arranger and storyboard views"};
//         // No view: nothing moves to a raster.
//         SERVICE(SnapPosition, int32_t(ProjektInfo*, int32_t position, int direction),
//                 [](ProjektInfo*, int32_t position, int) { return position; });
//         SERVICE(RedrawArrangement, void(ProjektInfo*, int mode)); // nothing to draw on
//     };
//
// A caller calls the entry like a function, `GetViewServices().SnapPosition(p, x, 0)`;
// while the entry is empty (the provider is not built, not started, or a
// test leaves it out) the call gives the neutral answer, and a void entry
// does nothing. The provider fills its entries in its own Install function
// (`GetViewServices().SnapPosition = &SnapToRaster;`) and empties them in
// its Remove function. `ListUnwiredServices` names every entry still empty.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// Who fills a table: its type name, and the number and name of the
// subsystem it belongs to.
struct ServiceProvider {
    const char* table;
    int subsystem;
    const char* name;
};

class ServiceTableBase;

// What every entry shares, whatever its signature: its name and the
// provider's function, held in a common function-pointer type that each
// Service casts back to its own.
class ServiceEntry {
public:
    const char* Name() const { return m_name; }
    bool IsFilled() const { return m_provided != nullptr; }

protected:
    using Erased = void (*)();
    ServiceEntry(ServiceTableBase* table, const char* name);
    Erased m_provided = nullptr;

private:
    friend class ServiceSnapshot;
    const char* m_name;
};

// The base of every table: the list of its own entries, which each entry
// joins as it is made. Copies of a table (kept to be put back later) are not
// listed: they hold the entries' functions, and assigning one back changes
// what the entries hold, never the list.
class ServiceTableBase {
public:
    ServiceTableBase() = default;
    ServiceTableBase(const ServiceTableBase&) {}
    ServiceTableBase& operator=(const ServiceTableBase&) { return *this; }
    const std::vector<ServiceEntry*>& Entries() const { return m_entries; }

private:
    friend class ServiceEntry;
    std::vector<ServiceEntry*> m_entries;
};

inline ServiceEntry::ServiceEntry(ServiceTableBase* table, const char* name) : m_name(name)
{
    table->m_entries.push_back(this);
}

template <typename Signature>
class Service;

template <typename Result, typename... Params>
class Service<Result(Params...)> : public ServiceEntry {
    // A result that cannot be copied (an owning pointer) is answered by a
    // function, or empty.
    static constexpr bool kKeepsAnswer = !std::is_void_v<Result> && std::is_copy_constructible_v<Result>;

public:
    using Function = Result (*)(Params...);

    // A void entry: while it is empty a call does nothing.
    Service(ServiceTableBase* table, const char* name) requires std::is_void_v<Result> : ServiceEntry(table, name) {}
    // The neutral answer made from the arguments.
    Service(ServiceTableBase* table, const char* name, Function neutral) : ServiceEntry(table, name), m_neutral(neutral)
    {
    }
    // A fixed neutral answer.
    template <typename Answer>
    requires(kKeepsAnswer&& std::is_convertible_v<Answer, Result> && !std::is_convertible_v<Answer, Function>)
        Service(ServiceTableBase* table, const char* name, Answer&& answer)
        : ServiceEntry(table, name), m_answer(std::forward<Answer>(answer))
    {
    }

    // The provider fills the entry (or empties it with nullptr).
    Service& operator=(Function function)
    {
        m_provided = reinterpret_cast<Erased>(function);
        return *this;
    }

    explicit operator bool() const { return IsFilled(); }
    bool operator==(std::nullptr_t) const { return !IsFilled(); }
    bool operator==(Function function) const { return Provided() == function; }
    // What the provider filled in (null while empty), to keep and put back.
    Function Provided() const { return reinterpret_cast<Function>(m_provided); }

    Result operator()(Params... args) const
    {
        if (IsFilled())
            return Provided()(std::forward<Params>(args)...);
        if (m_neutral)
            return m_neutral(std::forward<Params>(args)...);
        if constexpr (kKeepsAnswer)
            return m_answer;
        else if constexpr (!std::is_void_v<Result>)
            return Result{};
    }

private:
    struct NoAnswer {};
    Function m_neutral = nullptr;
    [[no_unique_address]] std::conditional_t<kKeepsAnswer, Result, NoAnswer> m_answer{};
};

// Declares an entry of the table it stands in: its name, its signature and,
// unless it returns nothing, its neutral answer (a value, or a function of
// the arguments).
#define SERVICE(name, signature, ...)                                                                                  \
    Service<signature> name { this, #name __VA_OPT__(, ) __VA_ARGS__ }

// Lists a table for ListUnwiredServices; ServiceTable does it for each table.
bool ListServiceTable(const ServiceTableBase& table, const ServiceProvider& provider);

template <typename Table>
Table& ServiceTable();

// Every table the program links is listed at start, before main, so the
// list is whole even for tables nothing has called yet.
template <typename Table>
inline const bool kServiceTableListed = ListServiceTable(ServiceTable<Table>(), Table::kProvider);

// The one instance of a service table, empty until its provider fills it.
template <typename Table>
Table& ServiceTable()
{
    static Table table;
    (void)kServiceTableListed<Table>;
    return table;
}

// What every listed entry holds, kept to be put back later: a test keeps
// the program's wiring around what it fills for itself.
class ServiceSnapshot {
public:
    ServiceSnapshot();
    void Restore() const;

private:
    std::vector<std::pair<ServiceEntry*, ServiceEntry::Erased>> m_kept;
};

struct UnwiredService {
    const ServiceProvider* provider;
    const char* entry;
};

// Every listed entry that no provider has filled, by subsystem, table and
// entry name; and every one a provider has filled.
std::vector<UnwiredService> ListUnwiredServices();
std::vector<UnwiredService> ListWiredServices();

// The list as text, one line an entry: "17 arranger and storyboard views  ViewServices.SnapPosition".
std::string FormatUnwiredServices(const std::vector<UnwiredService>& list);

// The plain function pointers that a seam's Set function hands in: an empty
// one is skipped, or gives the neutral answer the caller names.
template <typename... Params, typename... Args>
void Call(void (*function)(Params...), Args&&... args)
{
    if (function)
        function(std::forward<Args>(args)...);
}

template <typename Result, typename... Params, typename Neutral, typename... Args>
requires(!std::is_void_v<Result>) Result Call(Result (*function)(Params...), Neutral&& neutral, Args&&... args)
{
    return function ? function(std::forward<Args>(args)...) : static_cast<Result>(std::forward<Neutral>(neutral));
}
