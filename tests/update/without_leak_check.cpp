// A main program without ConfigPersonal.ini connects to an empty server name, which opens
// the Firebird client's embedded engine inside this process; LeakSanitizer's end-of-process
// thread scan trips over that engine's threads now and then ("Tracer caught signal 11"), so
// this binary runs without the leak check (AddressSanitizer's other checks stay).
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
