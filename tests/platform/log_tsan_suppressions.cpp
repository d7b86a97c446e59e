// ThreadSanitizer suppressions for this test program (the death-test children run the same
// program, so they get them too).
//
// libdlt locks its internal message-queue mutex on one thread and waits on it or releases it on
// its housekeeping thread. ThreadSanitizer reports that as a double lock, and, since it then
// believes the mutex stays held, as a lock-order inversion with any mutex held around a later
// libdlt call. Both reports carry libdlt frames; reports without them are not affected.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define STANDIN_TEST_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(STANDIN_TEST_TSAN)
extern "C" char const* __tsan_default_suppressions() {
  return "mutex:libdlt.so\n"
         "deadlock:libdlt.so\n";
}
#endif
