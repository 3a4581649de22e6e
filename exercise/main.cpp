// The program's entry point: the application, its start screen and the main loop.
#include "exercise/App.h"

int main()
{
    IMApp<App>* app = IMApp<App>::Instance(L"04829 Игра «Кримбель»");
    app->ShowStartScreen();
    IMWindow::Run(app->GetWindow());
    IMApp<App>::Release();
    return 0;
}
