#include "platform/core/CodeModule.h"

#include <dlfcn.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

namespace platform {

namespace {

std::mutex g_mutex;
std::map<std::string, void*> g_opened;
std::string g_failure;

std::vector<std::filesystem::path>& AddedFolders()
{
    static std::vector<std::filesystem::path> folders;
    return folders;
}

std::filesystem::path ProgramFolder()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

}  // namespace

void* OpenCodeModule(const std::string& fileName)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (auto found = g_opened.find(fileName); found != g_opened.end()) return found->second;
    std::vector<std::filesystem::path> candidates;
    if (const auto folder = ProgramFolder(); !folder.empty()) {
        candidates.push_back(folder / fileName);
        candidates.push_back(folder / IM_INSTALLED_MODULE_DIR / fileName);
    }
    for (const auto& folder : AddedFolders()) candidates.push_back(folder / fileName);
    g_failure = fileName + " was not found";
    for (const auto& path : candidates) {
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) continue;
        // Never unloaded: its code may still be on the stack of a signal or in a destructor at exit.
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (module != nullptr) {
            g_opened[fileName] = module;
            return module;
        }
        const char* error = ::dlerror();
        g_failure = error != nullptr ? error : path.string() + " could not be loaded";
    }
    return nullptr;
}

void* CodeModuleSymbol(void* module, const char* name)
{
    return module != nullptr ? ::dlsym(module, name) : nullptr;
}

void AddCodeModuleFolder(const std::filesystem::path& folder)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    AddedFolders().push_back(folder);
}

std::string CodeModuleFailure()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_failure;
}

}  // namespace platform
