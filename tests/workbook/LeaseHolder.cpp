// A client holding a lease on a file, as a file server does for a client that caches it (an oplock, a delegation):
//   workbook_lease_holder FILE READY           takes a read lease on FILE, makes the file READY, waits (up to two
//                                              minutes) for the signal that a writer wants the file and lets the
//                                              lease go 200 ms later.
//   workbook_lease_holder FILE READY CONTENT   takes a write lease instead, as a client that changes the file
//                                              does; when anyone wants the file it writes CONTENT's bytes into it,
//                                              as that client writes back what it kept, and lets the lease go.
// Exits 0 when the signal came, 1 when it did not, 2 without a lease.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) return 2;
    const bool writer = argc == 4;
    std::string content;
    if (writer) {
        std::ifstream in(argv[3], std::ios::binary);
        content.assign(std::istreambuf_iterator<char>(in), {});
    }
    sigset_t breaking;
    sigemptyset(&breaking);
    sigaddset(&breaking, SIGIO);
    sigprocmask(SIG_BLOCK, &breaking, nullptr);
    const int fd = ::open(argv[1], (writer ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0 || ::fcntl(fd, F_SETLEASE, writer ? F_WRLCK : F_RDLCK) != 0) {
        std::perror("lease");
        return 2;
    }
    std::ofstream(argv[2]) << "ready\n";
    const timespec limit{120, 0};
    int got = -1;
    while ((got = sigtimedwait(&breaking, nullptr, &limit)) < 0 && errno == EINTR) {
    }
    // A client flushes what it cached before it answers.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (writer && (::ftruncate(fd, 0) != 0 ||
                   ::pwrite(fd, content.data(), content.size(), 0) != static_cast<ssize_t>(content.size()))) {
        std::perror("write");
    }
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    ::close(fd);
    return got == SIGIO ? 0 : 1;
}
