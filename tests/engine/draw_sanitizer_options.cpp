// Leak-checker settings of this suite. The GL pixel tests load Mesa's drivers on the main thread; with
// this toolchain the leak checker then reads a stale dynamic-TLS entry of the main thread at exit and
// crashes (a fault of the sanitizer runtime, not of the code under test). So thread-local storage is not
// scanned for pointers; nothing in the engine keeps heap memory reachable only from thread-local
// storage. glibc's own bookkeeping of loaded libraries is then reachable only from there and is
// suppressed by name.
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_options() {
    return "use_tls=0";
}

extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:add_to_global_resize\n";
}
