/*
 * Unpacks zlib, gzip or raw deflate data held in memory into a growing byte vector with a size
 * limit. One loop refills the input, offers zlib some room and trims the output to what was
 * written, until the stream ends or fails. Output is kept only when the stream reaches its proper
 * end; otherwise it is cleared.
 */
#include "engine/util/Inflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"

namespace engine {

bool inflateBytes(const uint8_t* data, size_t size, Bytes& out, size_t maxOutput, InflateFormat format) {
    out.clear();
    GD_FAIL_IF(size == 0 || data == nullptr, "inflate: no input");
    // zlib's convention: 15 is the largest window, +32 detects a zlib or gzip header, +16 expects
    // gzip, and a negative value means no header at all.
    int windowBits = 15;
    switch (format) {
        case InflateFormat::Auto: windowBits = 15 + 32; break;
        case InflateFormat::Zlib: windowBits = 15; break;
        case InflateFormat::Gzip: windowBits = 15 + 16; break;
        case InflateFormat::Raw: windowBits = -15; break;
    }
    z_stream zs{};
    GD_FAIL_IF(inflateInit2(&zs, windowBits) != Z_OK, "inflate: cannot initialise zlib");
    const size_t chunk = 64 * 1024;
    size_t consumed = 0;
    int rc = Z_OK;
    bool tooLarge = false;
    while (rc != Z_STREAM_END) {
        if (zs.avail_in == 0 && consumed < size) {
            // avail_in is a 32-bit uInt on common platforms, so larger input is handed over in
            // pieces.
            size_t n = std::min<size_t>(size - consumed, UINT_MAX);
            zs.next_in = const_cast<Bytef*>(data + consumed);
            zs.avail_in = static_cast<uInt>(n);
            consumed += n;
        }
        if (out.size() >= maxOutput) {
            // Room is gone: allow one probe byte to tell a stream that ends exactly here from one that goes on.
            uint8_t probe;
            zs.next_out = &probe;
            zs.avail_out = 1;
            rc = inflate(&zs, Z_NO_FLUSH);
            // The probe byte was filled, so there is more output than allowed. With a limit of 10,
            // a 10-byte result leaves it untouched and can still succeed; an 11-byte one stops
            // here.
            if (zs.avail_out == 0) {
                tooLarge = true;
                break;
            }
        } else {
            size_t room = std::min(chunk, maxOutput - out.size());
            size_t old = out.size();
            out.resize(old + room);
            zs.next_out = out.data() + old;
            zs.avail_out = static_cast<uInt>(room);
            rc = inflate(&zs, Z_NO_FLUSH);
            // Cuts off the unused room, so out.size() is the exact output count that the limit
            // check relies on.
            out.resize(old + (room - zs.avail_out));
        }
        if (rc == Z_STREAM_END) break;
        // Z_BUF_ERROR only means no progress was possible; it is final when no input is left to
        // supply.
        if (rc == Z_BUF_ERROR && zs.avail_in == 0 && consumed >= size) {
            rc = Z_DATA_ERROR;  // input ended before the stream did
            break;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) break;
    }
    inflateEnd(&zs);
    if (tooLarge) {
        logError("inflate: output exceeds the limit of %zu bytes", maxOutput);
        out.clear();
        return false;
    }
    if (rc != Z_STREAM_END) {
        logError("inflate: corrupt or truncated data (zlib %d)", rc);
        out.clear();
        return false;
    }
    return true;
}

}  // namespace engine
