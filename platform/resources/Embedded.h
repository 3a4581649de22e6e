// The files compiled into the program: resources by type and decimal id, byte arrays by name.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace platform {

struct EmbeddedResource {
    const char* name;             // the byte array's name; for a resource, its decimal id
    unsigned type;                // 0 for a named byte array, else a resource type (10 RCDATA, 14 group icon)
    unsigned id;                  // the resource id; 0 for a named byte array
    const unsigned char* data;
    std::size_t size;
};

// Called by the generated table of each program or test; tables add up.
void RegisterEmbeddedResources(const EmbeddedResource* table, std::size_t count);
// Takes a table's entries back out, for tables that live shorter than the program.
void UnregisterEmbeddedResources(const EmbeddedResource* table, std::size_t count);

const EmbeddedResource* FindEmbeddedResource(unsigned type, unsigned id);
const EmbeddedResource* FindEmbeddedArray(std::string_view name);
std::span<const EmbeddedResource* const> AllEmbedded();

}  // namespace platform
