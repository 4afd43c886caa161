/*
 * Keeps a program-wide register of service tables and reports which of their entries are filled.
 * Tables enter through ListServiceTable; the listing functions and ServiceSnapshot walk whatever
 * is registered when they are called.
 */
#include "core/ServiceCall.h"

#include <algorithm>
#include <string_view>
#include <tuple>

namespace {

struct ListedTable {
    const ServiceTableBase* table;
    const ServiceProvider* provider;
};

// Filled during the static start of the program, so made on first use.
std::vector<ListedTable>& ListedTables()
{
    static std::vector<ListedTable> tables;
    return tables;
}

} // namespace

bool ListServiceTable(const ServiceTableBase& table, const ServiceProvider& provider)
{
    // Only the addresses are stored, so table and provider have to outlive every later listing or
    // snapshot.
    ListedTables().push_back({&table, &provider});
    return true;
}

namespace {

std::vector<UnwiredService> ListServices(bool filled)
{
    // Sorts a copy, leaving the register in order of arrival. The string_view makes table names
    // compare by text, not by address.
    std::vector<ListedTable> tables = ListedTables();
    std::sort(tables.begin(), tables.end(), [](const ListedTable& a, const ListedTable& b) {
        return std::forward_as_tuple(a.provider->subsystem, std::string_view(a.provider->table)) <
               std::forward_as_tuple(b.provider->subsystem, std::string_view(b.provider->table));
    });
    std::vector<UnwiredService> list;
    for (const ListedTable& listed : tables)
        for (const ServiceEntry* entry : listed.table->Entries())
            if (entry->IsFilled() == filled)
                list.push_back({listed.provider, entry->Name()});
    return list;
}

} // namespace

ServiceSnapshot::ServiceSnapshot()
{
    // Tables registered after this point are not part of the snapshot, and Restore leaves their
    // entries untouched.
    for (const ListedTable& listed : ListedTables())
        for (ServiceEntry* entry : listed.table->Entries())
            m_kept.emplace_back(entry, entry->m_provided);
}

void ServiceSnapshot::Restore() const
{
    for (const auto& [entry, provided] : m_kept)
        entry->m_provided = provided;
}

std::vector<UnwiredService> ListUnwiredServices() { return ListServices(false); }

std::vector<UnwiredService> ListWiredServices() { return ListServices(true); }

std::string FormatUnwiredServices(const std::vector<UnwiredService>& list)
{
    std::string text;
    for (const UnwiredService& unwired : list) {
        // Subsystem 3 named A with table T and entry E gives the line "3 A  T.E".
        text += std::to_string(unwired.provider->subsystem) + ' ' + unwired.provider->name + "  " +
                unwired.provider->table + '.' + unwired.entry + '\n';
    }
    return text;
}
