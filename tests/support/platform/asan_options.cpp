// Linked into every suite that embeds a JVM (through test_support_platform). The JVM uses SIGSEGV (and
// SIGBUS, SIGFPE, SIGILL) itself, so the sanitizer leaves those signals to it; the JVM's own allocations,
// which it keeps in memory the leak checker does not scan, are not reported as leaks (ours still are).
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:allow_user_segv_handler=1";
}

extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\nleak:libjava.so\nleak:libjli.so\nleak:libzip.so\nleak:libnio.so\nleak:libnet.so\n"
           "leak:libverify.so\nleak:libjimage.so\n";
}
