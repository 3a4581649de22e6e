#include "platform/dsound/AlsaQuiet.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstring>

namespace platform::dsound {

namespace {

void Quiet(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void SilenceAlsaErrors()
{
    static const bool done = [] {
        const char* wanted = SDL_getenv("SDL_AUDIODRIVER");
        if (wanted != nullptr && *wanted != '\0' && std::strstr(wanted, "alsa") == nullptr) return false;
        // SDL loads the same library when its driver starts, and the handler is the library's own state: loaded
        // here through dlopen, nothing new is linked, and it stays loaded.
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (alsa == nullptr) return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        auto* set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        return set != nullptr && set(&Quiet) == 0;
    }();
    (void)done;
}

}  // namespace platform::dsound
