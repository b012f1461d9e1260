/* A 64-bit Windows DLL that stands in for a Firebird client of the wrong bitness: a 32-bit
 * program cannot load it, whatever it exports. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}

__declspec(dllexport) long isc_attach_database(void) {
    return 0;
}
