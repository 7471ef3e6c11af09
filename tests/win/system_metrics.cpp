// Prints the system's scroll-bar sizes, as every program on this system gets
// them: the vertical bar's width and the horizontal bar's height.
#include <windows.h>

#include <cstdio>

int main() { std::printf("%d %d\n", GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL)); }
