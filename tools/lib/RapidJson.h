#pragma once
// RapidJSON as the content tools include it. The system's RapidJSON moves its internal stack pointer
// before the first allocation (a null pointer plus an offset, harmless in practice); keep the
// pointer-overflow check out of its inline code.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wignored-attributes"
#pragma clang attribute push(__attribute__((no_sanitize("pointer-overflow"))), apply_to = function)
#endif
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#ifdef __clang__
#pragma clang attribute pop
#pragma clang diagnostic pop
#endif
