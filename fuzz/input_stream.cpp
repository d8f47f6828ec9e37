// The data-file reader under any bytes and any order of reads: every read stays inside the data, a value
// read within the data is the bytes' value, one past the end is 0 and fails, the cursor never leaves the
// data, and the failure stays set until reset(). The first byte says how many of the next bytes are the
// reads to make; the rest is the data.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "qelCore/base/InputStream.h"

namespace {

// What the stream must report: its offset and whether a read failed.
struct Model {
    const uint8_t* bytes;
    uint64_t size;
    uint64_t at = 0;
    bool failed = false;

    // The big-endian value of n bytes at the offset, or 0 (and failure) when fewer are left.
    uint64_t take(unsigned n) {
        if (n > size - at) {
            at = size;
            failed = true;
            return 0;
        }
        uint64_t v = 0;
        for (unsigned i = 0; i < n; ++i) v = (v << 8) | bytes[at + i];
        at += n;
        return v;
    }
};

void expect(bool ok) {
    if (!ok) __builtin_trap();
}

uint32_t swap32(uint32_t v) { return __builtin_bswap32(v); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t opCount = std::min<size_t>(data[0] % 64, size - 1);
    const uint8_t* ops = data + 1;
    // The data lives in a buffer of its own size, so AddressSanitizer sees any byte read past it.
    std::vector<uint8_t> owned(data + 1 + opCount, data + size);
    const uint8_t* bytes = owned.empty() ? nullptr : owned.data();
    fw::InputStream in(bytes, static_cast<unsigned long>(owned.size()));
    Model m{bytes, owned.size()};

    for (size_t i = 0; i < opCount; ++i) {
        const uint8_t op = ops[i];
        const uint8_t arg = i + 1 < opCount ? ops[i + 1] : 0;
        switch (op % 16) {
            case 0: expect(in.ReadUInt8() == m.take(1)); break;
            case 1: expect(in.ReadJUInt16() == m.take(2)); break;
            case 2: expect(in.ReadJUInt32() == m.take(4)); break;
            case 3: expect(static_cast<uint64_t>(in.ReadJInt64()) == m.take(8)); break;
            case 4: expect(static_cast<uint32_t>(in.ReadInt32()) == swap32(static_cast<uint32_t>(m.take(4)))); break;
            case 5: expect(static_cast<uint16_t>(in.ReadInt16()) == __builtin_bswap16(static_cast<uint16_t>(m.take(2)))); break;
            case 6: expect(in.ReadBool() == (m.take(1) == 1)); break;
            case 7: {
                // A move either way; one outside the data clamps to its edge and fails.
                const int n = static_cast<int8_t>(arg);
                in.Skip(n);
                if (n >= 0 && static_cast<uint64_t>(n) > m.size - m.at) {
                    m.at = m.size;
                    m.failed = true;
                } else if (n < 0 && static_cast<uint64_t>(-n) > m.at) {
                    m.at = 0;
                    m.failed = true;
                } else {
                    m.at = static_cast<uint64_t>(static_cast<int64_t>(m.at) + n);
                }
                break;
            }
            case 8: {
                uint8_t out[64];
                std::memset(out, 0xAB, sizeof out);
                const unsigned n = arg % 64;
                in.read(out, static_cast<int>(n));
                for (unsigned k = 0; k < n; ++k) expect(out[k] == (m.at + k < m.size ? m.bytes[m.at + k] : 0));
                if (n > m.size - m.at) {
                    m.at = m.size;
                    m.failed = true;
                } else {
                    m.at += n;
                }
                break;
            }
            case 9: {
                int32_t out[16];
                const size_t n = arg % 16;
                const size_t got = in.ReadJInt32Block(out, n);
                for (size_t k = 0; k < n; ++k)
                    expect(static_cast<uint32_t>(out[k]) == (k < got ? static_cast<uint32_t>(m.take(4)) : 0u));
                if (got < n) {
                    m.at = m.size;
                    m.failed = true;
                }
                break;
            }
            case 10: in.reset(); m.at = 0; m.failed = false; break;
            case 11: (void)in.ReadJFloat(); m.take(5); break;
            default: {
                // The composite reads: bounded, and the cursor where they leave it.
                switch (op % 16) {
                    case 12: (void)in.ReadStringUTF8(); break;
                    case 13: (void)in.ReadEncryptStringUTF8(); break;
                    case 14: (void)in.ReadArray1Int32(); break;
                    default: (void)in.ReadArray2Int16(); break;
                }
                expect(in.tell() >= m.at && in.tell() <= m.size);
                expect(!m.failed || in.failed());
                m.at = in.tell();
                m.failed = in.failed();
                break;
            }
        }
        expect(in.tell() == m.at);
        expect(in.remaining() == m.size - m.at);
        expect(in.failed() == m.failed);
    }
    return 0;
}
