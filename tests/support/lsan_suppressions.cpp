// Leaks the sanitizer should not report; compiled into every test program so
// the list holds however the tests are started.
extern "C" const char *__lsan_default_suppressions()
{
    // A thread cut short by Thread::terminate keeps its handle (and the record
    // Boost made when it started) on purpose: joining or freeing a cancelled
    // thread's record hangs or crashes.
    // unixODBC's installer library, loaded by the SQLite ODBC driver, caches
    // the settings files it read and never frees the cache.
    // GStreamer's PulseAudio device provider, which Qt Multimedia's device
    // probe starts with its first camera object, never frees its sound
    // server context when no server runs. libpulse has no frame pointers, so
    // the sanitizer's fast unwinding stops inside it: both are named.
    return "leak:utils::Thread::terminate\n"
           "leak:make_thread_info\n"
           "leak:libodbcinst.so\n"
           "leak:libgstpulseaudio.so\n"
           "leak:libpulse.so\n";
}
