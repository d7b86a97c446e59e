// ThreadSanitizer suppressions for this test program.
//
// An application error travels from a response thread to the request thread as a
// std::exception_ptr. Its reference count is kept by libstdc++ with atomic operations inside the
// (uninstrumented) shared library, so ThreadSanitizer does not see that the request thread's
// last access to the exception happens before the response thread's release frees it, and
// reports the free as a race. Only reports with that release in a stack are suppressed.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define DIAG_ROBUSTNESS_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(DIAG_ROBUSTNESS_TSAN)
extern "C" char const* __tsan_default_suppressions() {
  return "race:std::__exception_ptr::exception_ptr::_M_release\n";
}
#endif
