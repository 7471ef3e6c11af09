/*
 * Gives TApplication::Start a factory for the TForm1 main window and returns its exit code.
 */
#include <windows.h>

#include "Unit8.h"
#include "application.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    return TApplication::Start(instance, [](TApplication& application) {
        return std::make_unique<TForm1>(application);
    });
}
