// Modules and their resources: the program's compiled-in table, and resource packs loaded as data files.
#include <filesystem>
#include <list>
#include <memory>
#include <optional>
#include <unistd.h>

#include "platform/resources/Embedded.h"
#include "platform/resources/ResourcePack.h"
#include "platform/text/Utf8.h"
#include "platform/win/Kernel.h"

struct HINSTANCE__ {
    std::optional<platform::ResourcePack> pack;  // empty for the program's own module
};

struct HRSRC__ {
    const unsigned char* data;
    std::size_t size;
};

namespace {

HINSTANCE__& OwnModule()
{
    static HINSTANCE__ own;
    return own;
}

// Found resources live as long as the program, like the module data they point into.
HRSRC RememberResource(const unsigned char* data, std::size_t size)
{
    static std::list<HRSRC__> found;
    for (HRSRC__& r : found) {
        if (r.data == data && r.size == size) return &r;
    }
    found.push_back(HRSRC__{data, size});
    return &found.back();
}

std::optional<unsigned> ParseId(LPCWSTR name)
{
    if (name == nullptr) return std::nullopt;
    if (IS_INTRESOURCE(name)) return static_cast<unsigned>(reinterpret_cast<UINT_PTR>(name));
    // "#123" names a numbered resource too.
    if (name[0] != L'#' || name[1] == L'\0') return std::nullopt;
    unsigned value = 0;
    for (const wchar_t* p = name + 1; *p != L'\0'; ++p) {
        if (*p < L'0' || *p > L'9' || value > 0xFFFF) return std::nullopt;
        value = value * 10 + static_cast<unsigned>(*p - L'0');
    }
    return value;
}

std::filesystem::path ProgramFolder()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

}  // namespace

HMODULE GetModuleHandleW(LPCWSTR name)
{
    return name == nullptr ? &OwnModule() : nullptr;
}

HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE, DWORD flags)
{
    if (fileName == nullptr || (flags & LOAD_LIBRARY_AS_DATAFILE) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::filesystem::path path(platform::ToUtf8(fileName));
    if (path.is_relative() && !path.has_parent_path()) {
        // A bare name is looked for beside the program first, then in the current folder.
        const auto beside = ProgramFolder() / path;
        if (std::filesystem::exists(beside)) path = beside;
    }
    auto pack = platform::ResourcePack::Open(path.string());
    if (!pack) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    auto* module = new HINSTANCE__;
    module->pack = std::move(pack);
    return module;
}

BOOL FreeLibrary(HMODULE module)
{
    if (module == nullptr || module == &OwnModule()) return FALSE;
    delete module;
    return TRUE;
}

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    if (module == nullptr) module = &OwnModule();
    const auto id = ParseId(name);
    const auto typeId = ParseId(type);
    if (!id || !typeId) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    if (!module->pack) {
        if (const auto* r = platform::FindEmbeddedResource(*typeId, *id)) return RememberResource(r->data, r->size);
    } else if (auto data = module->pack->Find(*typeId, *id)) {
        return RememberResource(data->data(), data->size());
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC resource)
{
    return resource != nullptr ? static_cast<DWORD>(resource->size) : 0;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource)
{
    return reinterpret_cast<HGLOBAL>(resource);
}

LPVOID LockResource(HGLOBAL data)
{
    if (data == nullptr) return nullptr;
    return const_cast<unsigned char*>(reinterpret_cast<HRSRC__*>(data)->data);
}
