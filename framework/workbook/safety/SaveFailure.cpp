#include "framework/workbook/safety/SaveFailure.h"

#include <cerrno>
#include <sys/stat.h>

namespace workbook {

namespace {

class RefusalCategoryImpl final : public std::error_category {
public:
    const char* name() const noexcept override { return kRefusalCategoryName; }
    std::string message(int value) const override
    {
        switch (static_cast<Refusal>(value)) {
        case Refusal::Device: return "it is a device, not a file";
        case Refusal::Pipe: return "it is a named pipe, not a file";
        case Refusal::Socket: return "it is a socket, not a file";
        case Refusal::Locked: return "another copy of the program keeps it locked";
        case Refusal::Leased: return "a file server keeps a lease on it and does not give it back";
        }
        return "refused";
    }
};

}  // namespace

const std::error_category& RefusalCategory()
{
    static const RefusalCategoryImpl category;
    return category;
}

void Fail(const std::string& what, const std::string& path, int error)
{
    throw std::system_error(error, std::generic_category(), what + " \"" + path + "\"");
}

void Fail(const std::string& what, const std::string& path, Refusal refusal)
{
    throw std::system_error(static_cast<int>(refusal), RefusalCategory(), what + " \"" + path + "\"");
}

void FailNotAFile(const std::string& what, const std::string& path, unsigned mode)
{
    switch (mode & S_IFMT) {
    case S_IFDIR: Fail(what, path, EISDIR);
    case S_IFCHR:
    case S_IFBLK: Fail(what, path, Refusal::Device);
    case S_IFIFO: Fail(what, path, Refusal::Pipe);
    case S_IFSOCK: Fail(what, path, Refusal::Socket);
    default: Fail(what, path, ELOOP);
    }
}

}  // namespace workbook
