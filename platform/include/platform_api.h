#pragma once
// Symbols of the platform layer are reached from libraries that are built with hidden
// visibility; every declaration they call must therefore be marked as exported.
#define PLATFORM_API __attribute__((visibility("default")))
