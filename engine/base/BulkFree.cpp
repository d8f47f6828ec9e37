#include "engine/base/BulkFree.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {
namespace {
int g_depth = 0;  // nested bulk frees (a teardown inside a scene change); main thread only

#if defined(__GLIBC__) && defined(M_MXFAST)
// The C library's own default: blocks up to 64 * sizeof(size_t) / 4 bytes.
constexpr int kDefaultFastBlock = static_cast<int>(64 * sizeof(size_t) / 4);
void setFastBins(bool on) { mallopt(M_MXFAST, on ? kDefaultFastBlock : 0); }
#else
void setFastBins(bool) {}
#endif
}  // namespace

BulkFree::BulkFree() {
    if (g_depth++ == 0) setFastBins(false);
}

BulkFree::~BulkFree() {
    if (--g_depth == 0) setFastBins(true);
}

}  // namespace engine
