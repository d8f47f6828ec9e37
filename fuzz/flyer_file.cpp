// Fuzz target: "Scene/flyer.bin" through fw::readFlyerFile; what it reads is written back and read the same.
#include <cstddef>
#include <cstdint>

#include "OutputStream.h"
#include "ParticleFileWriter.h"
#include "engine/base/Log.h"
#include "qelCore/particle/ParticleDataManager.h"

// Rejected input ends the run early. Accepted content goes through the tools' writer and back, and
// a failed second read or a different row count traps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    fw::FlyerContent content;
    std::string error;
    if (!fw::readFlyerFile(data, size, content, error)) return 0;
    tools::OutputStream out;
    // A refusal by the writer is no failure; the round trip is checked only when it returns true.
    if (tools::writeFlyerFile(content, out)) {
        fw::FlyerContent again;
        if (!fw::readFlyerFile(out.bytes().data(), out.bytes().size(), again, error)) __builtin_trap();
        if (again.rows.size() != content.rows.size()) __builtin_trap();
    }
    fw::ParticleDataManager::getInstance().initWithData(data, size, "fuzz");
    return 0;
}
