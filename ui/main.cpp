/*
 * Starts the program; the window is built inside Run, whose try block catches its errors.
 */
#include "Unit8.h"
#include "application.h"

int main(int argc, char* argv[]) {
    TApplication application(argc, argv);
    return application.Run([] { return std::make_unique<TForm1>(); });
}
