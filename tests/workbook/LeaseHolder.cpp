// A reader holding a lease on a file, as a file server does for a client that caches it (an oplock, a delegation):
//   workbook_lease_holder FILE READY   takes a read lease on FILE, makes the file READY, waits (up to two minutes)
//                                      for the signal that a writer wants the file and lets the lease go 200 ms
//                                      later. Exits 0 when the signal came, 1 when it did not, 2 without a lease.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    sigset_t breaking;
    sigemptyset(&breaking);
    sigaddset(&breaking, SIGIO);
    sigprocmask(SIG_BLOCK, &breaking, nullptr);
    const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fcntl(fd, F_SETLEASE, F_RDLCK) != 0) {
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
    ::fcntl(fd, F_SETLEASE, F_UNLCK);
    ::close(fd);
    return got == SIGIO ? 0 : 1;
}
