// Leaks the sanitizer should not report; compiled into every test program so
// the list holds however the tests are started.
extern "C" const char *__lsan_default_suppressions()
{
    // A thread cut short by Thread::terminate keeps its handle (and the record
    // Boost made when it started) on purpose: joining or freeing a cancelled
    // thread's record hangs or crashes.
    // unixODBC's installer library, loaded by the SQLite ODBC driver, caches
    // the settings files it read and never frees the cache.
    return "leak:utils::Thread::terminate\n"
           "leak:make_thread_info\n"
           "leak:libodbcinst.so\n";
}
