// Leaks the sanitizer should not report; compiled into every test program so
// the list holds however the tests are started.
extern "C" const char *__lsan_default_suppressions()
{
    // A thread cut short by Thread::terminate keeps its handle (and the record
    // Boost made when it started) on purpose: joining or freeing a cancelled
    // thread's record hangs or crashes.
    return "leak:utils::Thread::terminate\n"
           "leak:make_thread_info\n";
}
