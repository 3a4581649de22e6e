// Another copy of the program holding the statistics file's lock, as its save does:
//   workbook_lock_holder FILE SIGNALS SECONDS [CONTENT]   takes the lock, makes SIGNALS/ready, waits (up to two
//                                                         minutes) for SIGNALS/go, holds the lock SECONDS more
//                                                         without changing anything, then writes CONTENT's bytes
//                                                         into the file, when given, and lets go.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

#include "framework/workbook/safety/FileLock.h"

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) return 2;
    const std::filesystem::path signals = argv[2];
    std::string content;
    if (argc == 5) {
        std::ifstream in(argv[4], std::ios::binary);
        content.assign(std::istreambuf_iterator<char>(in), {});
    }
    const workbook::FileLock lock(argv[1]);
    std::ofstream(signals / "ready") << "ready\n";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!std::filesystem::exists(signals / "go") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::seconds(std::stoi(argv[3])));
    if (argc == 5 && (::ftruncate(lock.Descriptor(), 0) != 0 ||
                      ::pwrite(lock.Descriptor(), content.data(), content.size(), 0) !=
                          static_cast<ssize_t>(content.size()))) {
        std::perror("write");
        return 1;
    }
    return 0;
}
