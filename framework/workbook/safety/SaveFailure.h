// Why a save was refused where the system has no error number of its own, as error codes of one category, so that
// the reason keeps its kind on its way from the workbook module to the teacher's message.
#pragma once

#include <string>
#include <system_error>

namespace workbook {

enum class Refusal {
    Device = 1,  // the name is taken by a device
    Pipe,        // ... by a named pipe
    Socket,      // ... by a socket
    Locked,      // another copy of the program kept the file locked for longer than a save may wait
    Leased,      // a file server's lease on the file (an oplock, a delegation) was not given back in time
};

// Compared by name: the module and the program may each hold a copy of the category.
inline constexpr const char* kRefusalCategoryName = "workbook save";
const std::error_category& RefusalCategory();

// Throws std::system_error "<what> \"<path>\": <reason>".
[[noreturn]] void Fail(const std::string& what, const std::string& path, int error);
[[noreturn]] void Fail(const std::string& what, const std::string& path, Refusal refusal);
// Throws for a name that a file of that mode (no regular file) takes: a folder, a device, a pipe, a socket.
[[noreturn]] void FailNotAFile(const std::string& what, const std::string& path, unsigned mode);

}  // namespace workbook
