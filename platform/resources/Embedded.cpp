#include "platform/resources/Embedded.h"

#include <vector>

namespace platform {

namespace {

std::vector<const EmbeddedResource*>& Table()
{
    static std::vector<const EmbeddedResource*> table;
    return table;
}

}  // namespace

void RegisterEmbeddedResources(const EmbeddedResource* table, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) Table().push_back(&table[i]);
}

void UnregisterEmbeddedResources(const EmbeddedResource* table, std::size_t count)
{
    std::erase_if(Table(), [&](const EmbeddedResource* r) { return r >= table && r < table + count; });
}

const EmbeddedResource* FindEmbeddedResource(unsigned type, unsigned id)
{
    for (const EmbeddedResource* r : Table()) {
        if (r->type == type && r->type != 0 && r->id == id) return r;
    }
    return nullptr;
}

const EmbeddedResource* FindEmbeddedArray(std::string_view name)
{
    for (const EmbeddedResource* r : Table()) {
        if (r->type == 0 && name == r->name) return r;
    }
    return nullptr;
}

std::span<const EmbeddedResource* const> AllEmbedded()
{
    return {Table().data(), Table().size()};
}

}  // namespace platform
