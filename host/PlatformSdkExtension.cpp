// Starts the platform SDK stand-in (the embedded JVM) before the application launches and stops it
// before the host exits.
#include "Host.h"
#include "host/HostJvm.h"

namespace gdhost {
namespace {

class PlatformSdkExtension : public HostExtension {
public:
    const char* name() const override { return "platform SDK"; }
    int order() const override { return -100; }  // before anything that may call the SDK
    bool setUp(HostContext& ctx) override {
        host::startPlatformSdk(ctx.options.assets, ctx.options.writable);
        return true;  // without a JDK every SDK call gets its default; the host still runs
    }
    void tearDown(HostContext&) override { host::stopPlatformSdk(); }
};

GD_HOST_EXTENSION(PlatformSdkExtension);

}  // namespace
}  // namespace gdhost
