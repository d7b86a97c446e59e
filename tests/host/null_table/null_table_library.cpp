// A library with the six entry points whose identifier tables claim entries but are null, for
// diag-host's check of what a library reports.
#include <cstdint>

extern "C" {

__attribute__((visibility("default"))) std::uint16_t const* get_did_info(std::uint16_t* count) {
  *count = 3;
  return nullptr;
}
__attribute__((visibility("default"))) std::uint16_t const* get_rid_info(std::uint16_t* count) {
  *count = 2;
  return nullptr;
}
__attribute__((visibility("default"))) void* construct_extension_did(std::uint16_t) { return nullptr; }
__attribute__((visibility("default"))) void* construct_extension_rid(std::uint16_t) { return nullptr; }
__attribute__((visibility("default"))) void destroy_extension_did(void*) {}
__attribute__((visibility("default"))) void destroy_extension_rid(void*) {}
}
