// Fuzzes the readers of the save database ("kelGame.db") over a damaged file: the input is the file.
// The two-key tables of the behaviour store and the mailbox open on it (or refuse it with a logged
// error and work in memory), read their rows, take a write and save it; the behaviour store then loads
// its traits and mails from the same file. Nothing may crash, and a saved write reads back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "data/analytics/RDBehaviorData.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "qelCore/storage/KVStorage2D.h"
#include "qelCore/storage/SQLite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        const std::string d = "/tmp/gd-fuzz-save-database-" + std::to_string(getpid()) + "/";
        engine::FileUtils::getInstance().createDirectory(d);
        engine::FileUtils::getInstance().setWritablePath(d);
        return d;
    }();
    const std::string path = dir + fw::SQLInstance::kDatabaseName;
    for (const char* extra : {"", "-journal", "-wal", "-shm"}) std::remove((path + extra).c_str());
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        auto db = std::make_shared<fw::SQLite>();
        if (db->open(path.c_str())) {
            for (const char* table : {"Behavior", "EveryDayBehavior", "EveryLevelBehavior", "UserMailBox"}) {
                fw::KVStorage2D t(db, table);
                size_t rows = 0;
                for (const auto& [key0, row] : t.rows()) rows += row.size();
                (void)rows;
                int n = 0;
                (void)t.get(1, 2, n);
                t.set(7, 9, "written");
                std::string back;
                if (t.save() && (!t.get(7, 9, back) || back != "written")) std::abort();
            }
        }
    }
    fw::SQLInstance::getInstance().release();
    {
        qel::RDBehaviorData behaviour;
        behaviour.initStorage();
        behaviour.load();
        behaviour.loadMailBox();
    }
    fw::SQLInstance::getInstance().release();
    return 0;
}
