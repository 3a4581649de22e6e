// The program's entry point: the application, its start screen and the main loop.
#include <malloc.h>

#include <csignal>

#include "exercise/App.h"

int main()
{
    // Textures come and go by the megabyte with every screen. A fixed threshold keeps such blocks mapped on their
    // own, so that a freed picture goes back to the system instead of staying in the heap.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // A save past the account's file size limit then fails as on a full disk, and its rows go beside the file,
    // instead of the signal ending the program with them.
    std::signal(SIGXFSZ, SIG_IGN);

    IMApp<App>* app = IMApp<App>::Instance(L"04829 Игра «Кримбель»");
    app->ShowStartScreen();
    IMWindow::Run(app->GetWindow());
    IMApp<App>::Release();
    return 0;
}
