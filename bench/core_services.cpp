// Core services speed: the data reader against memcpy, and a storage save against a plain SQLite loop.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "OutputStream.h"
#include "qelCore/base/InputStream.h"
#include "engine/platform/FileUtils.h"
#include "qelCore/storage/KVStorage2D.h"
#include "qelCore/storage/SQLite.h"

namespace {

// 10 MiB, read as 2,621,440 four-byte values. Keep it a multiple of 4: the integer loops run
// kReadBytes / 4 times, yet every rate is worked out from the full kReadBytes.
constexpr size_t kReadBytes = 10u * 1024u * 1024u;
constexpr int kWrites = 10000;

// Built by the lambda on the first call and kept for the whole run, so the 10 MB benchmarks read
// identical bytes and none of them times the building, as each fetches the reference before its
// loop.
const std::vector<uint8_t>& bigEndianInts() {
    static const std::vector<uint8_t> bytes = [] {
        tools::OutputStream os;
        // The multiplier is odd, so no two indexes give the same low 32 bits, and the values use
        // the whole signed range: i = 1 becomes -1640531535 after the cast.
        for (size_t i = 0; i < kReadBytes / 4; ++i) os.WriteJInt32(static_cast<int32_t>(i * 2654435761u));
        return os.bytes();
    }();
    return bytes;
}

void BM_InputStreamReadJInt32_10MB(benchmark::State& state) {
    const auto& bytes = bigEndianInts();
    for (auto _ : state) {
        // Reading consumes the stream, so each iteration opens a new one at the start of the
        // buffer.
        fw::InputStream in(bytes.data(), bytes.size());
        int32_t sum = 0;
        for (size_t i = 0; i < kReadBytes / 4; ++i) sum += in.ReadJInt32();
        // Without a use of the sum the compiler could drop the whole read loop.
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kReadBytes));
}
BENCHMARK(BM_InputStreamReadJInt32_10MB)->Unit(benchmark::kMillisecond);

// The baseline for the value reads above: a plain byte-swap loop over the same buffer.
void BM_ByteSwapLoop_10MB(benchmark::State& state) {
    const auto& bytes = bigEndianInts();
    for (auto _ : state) {
        const uint8_t* p = bytes.data();
        int32_t sum = 0;
        for (size_t i = 0; i < kReadBytes / 4; ++i) {
            uint32_t v;
            // memcpy is the defined way to load four bytes as an integer whatever their alignment,
            // and compilers turn it into a plain load.
            std::memcpy(&v, p + 4 * i, 4);
            // On a little-endian host the bytes 00 00 00 01 load as 0x01000000, and the swap gives
            // 1.
            sum += static_cast<int32_t>(__builtin_bswap32(v));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kReadBytes));
}
BENCHMARK(BM_ByteSwapLoop_10MB)->Unit(benchmark::kMillisecond);

void BM_InputStreamReadJInt32Block_10MB(benchmark::State& state) {
    const auto& bytes = bigEndianInts();
    // Allocated once outside the loop, so only the block read is timed.
    std::vector<int32_t> values(kReadBytes / 4);
    for (auto _ : state) {
        fw::InputStream in(bytes.data(), bytes.size());
        in.ReadJInt32Block(values.data(), values.size());
        benchmark::DoNotOptimize(values.data());
        // Makes the compiler treat the stored values as read, so the writes to the array can't be
        // left out.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kReadBytes));
}
BENCHMARK(BM_InputStreamReadJInt32Block_10MB)->Unit(benchmark::kMillisecond);

// The value reads against the byte-swap loop in the same run, at 1k, 10k and 100k values (the buffer is
// read again and again, alternating the two, for about 4 MB of each per iteration). Both sides have the
// same shape: one pass of n values per round, each value added to a running sum, the buffer read afresh
// each round (the stream is opened over it, the loop's compiler barrier); only the stream checks bounds.
// "speed_vs_swap" is the stream's speed over the loop's (goal at least 0.9x); "goal_ratio" is 0.9 over it
// (below 1 meets it).
void BM_InputStreamVsByteSwap(benchmark::State& state) {
    // Must not be 0, since the round count below divides by it.
    const size_t n = static_cast<size_t>(state.range(0));
    tools::OutputStream os;
    for (size_t i = 0; i < n; ++i) os.WriteJInt32(static_cast<int32_t>(i * 2654435761u));
    const std::vector<uint8_t> bytes = os.bytes();
    // About a million values per side: n = 1000 gives 1048 rounds, 10000 gives 104 and 100000
    // gives 10. The lower bound of 1 keeps an n above 1,048,576 from doing no work.
    const size_t rounds = std::max<size_t>(1, (size_t(1) << 20) / n);
    double streamSeconds = 0, swapSeconds = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto t0 = Clock::now();
        int32_t sum = 0;
        for (size_t r = 0; r < rounds; ++r) {
            fw::InputStream in(bytes.data(), bytes.size());
            for (size_t i = 0; i < n; ++i) sum += in.ReadJInt32();
        }
        // Forces the sum to be finished before the clock is read, so stream work doesn't slip into
        // the other side's interval.
        benchmark::DoNotOptimize(sum);
        auto t1 = Clock::now();
        int32_t sum2 = 0;
        for (size_t r = 0; r < rounds; ++r) {
            const uint8_t* p = bytes.data();
            benchmark::ClobberMemory();  // each round reads the buffer again
            for (size_t i = 0; i < n; ++i) {
                uint32_t v;
                std::memcpy(&v, p + 4 * i, 4);
                sum2 += static_cast<int32_t>(__builtin_bswap32(v));
            }
        }
        benchmark::DoNotOptimize(sum2);
        auto t2 = Clock::now();
        streamSeconds += std::chrono::duration<double>(t1 - t0).count();
        swapSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    // Both sides read the same number of values, so the speed ratio is the inverse of the time
    // ratio. With 2.0 s for the swap loop and 2.5 s for the stream, speed is 0.8 and goal_ratio
    // 1.125, which misses the goal.
    const double speed = streamSeconds > 0 ? swapSeconds / streamSeconds : 0;
    state.counters["speed_vs_swap"] = speed;
    state.counters["goal_ratio"] = speed > 0 ? 0.9 / speed : 0;
}
// The time the library prints for this benchmark covers both sides together; only the counters
// tell them apart.
BENCHMARK(BM_InputStreamVsByteSwap)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Memcpy_10MB(benchmark::State& state) {
    const auto& bytes = bigEndianInts();
    // The vector zeroes its memory here, so the first touch of its pages falls outside the timing.
    std::vector<uint8_t> dst(bytes.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kReadBytes));
}
BENCHMARK(BM_Memcpy_10MB)->Unit(benchmark::kMillisecond);

// A database in a temporary directory of its own, gone when the benchmark function returns.
// Anything using the connection must be declared after it, so that it is destroyed first.
struct BenchDb {
    std::string dir;
    std::shared_ptr<fw::SQLite> db = std::make_shared<fw::SQLite>();
    BenchDb() {
        // A writable array, because mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/gd_bench_XXXXXX";
        dir = ::mkdtemp(tmpl);
        db->open((dir + "/kelGame.db").c_str());
        db->execute(
            "CREATE TABLE IF NOT EXISTS Plain( key0 BLOB, key1 BLOB, value BLOB, PRIMARY KEY(key0, key1));");
    }
    ~BenchDb() {
        // The connection is closed first so that its files are no longer in use when the directory
        // is removed.
        db->close();
        // With an error code remove_all reports a failed removal instead of throwing, which inside
        // a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// Both save benchmarks store these texts, so they write equal payloads: "value-0" for 0,
// "value-7919" for 1, at most 14 characters for the indexes in use.
std::string valueFor(int i) {
    return "value-" + std::to_string(i * 7919);
}

void BM_KVStorage2DSave_10000(benchmark::State& state) {
    BenchDb b;
    fw::KVStorage2D table(b.db, "Stored");
    for (auto _ : state) {
        // Refilling the table is setup; only save() is timed.
        state.PauseTiming();
        table.reset();
        // Quotient and remainder give 100 x 100 different key pairs, so no entry overwrites
        // another: i = 1234 is stored under (12, 34).
        for (int i = 0; i < kWrites; ++i)
            table.set(static_cast<uint32_t>(i / 100), static_cast<uint32_t>(i % 100), valueFor(i));
        state.ResumeTiming();
        if (!table.save()) state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWrites);
}
BENCHMARK(BM_KVStorage2DSave_10000)->Unit(benchmark::kMillisecond);

void BM_PlainPreparedInsert_10000(benchmark::State& state) {
    BenchDb b;
    // All texts are made before the loop, so the baseline times SQLite and not string building.
    // They must also stay unchanged while bound, because SQLITE_STATIC tells SQLite to use the
    // caller's memory without copying it.
    std::vector<std::string> k0(kWrites), k1(kWrites), v(kWrites);
    for (int i = 0; i < kWrites; ++i) {
        k0[i] = std::to_string(i / 100);
        k1[i] = std::to_string(i % 100);
        v[i] = valueFor(i);
    }
    sqlite3* db = b.db->handle();
    for (auto _ : state) {
        state.PauseTiming();
        // Emptied outside the timing, so every iteration inserts new rows rather than replacing
        // the previous ones.
        sqlite3_exec(db, "DELETE FROM Plain;", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        // One transaction around all rows; without it SQLite would commit after each insert, and
        // those commits would dominate the time.
        sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO Plain(key0, key1, value) VALUES(?1, ?2, ?3);", -1, &st,
                           nullptr);
        for (int i = 0; i < kWrites; ++i) {
            sqlite3_bind_blob(st, 1, k0[i].data(), static_cast<int>(k0[i].size()), SQLITE_STATIC);
            sqlite3_bind_blob(st, 2, k1[i].data(), static_cast<int>(k1[i].size()), SQLITE_STATIC);
            sqlite3_bind_blob(st, 3, v[i].data(), static_cast<int>(v[i].size()), SQLITE_STATIC);
            if (sqlite3_step(st) != SQLITE_DONE) state.SkipWithError("insert failed");
            // A statement that has been stepped to its end must be reset before new values can be
            // bound to it.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        // Kept inside the timing, since the commit is what makes the rows durable.
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWrites);
}
BENCHMARK(BM_PlainPreparedInsert_10000)->Unit(benchmark::kMillisecond);

}  // namespace
