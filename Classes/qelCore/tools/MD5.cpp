/*
 * Feeds a stream into the digest chunk by chunk, so the whole input is not held in memory at once.
 */
#include "qelCore/tools/MD5.h"

const uint8_t MD5::PADDING[64] = {0x80};
const char MD5::HEX[17] = "0123456789abcdef";

void MD5::update(std::istream& in) {
    char chunk[1024];
    while (in) {
        in.read(chunk, sizeof(chunk));
        std::streamsize n = in.gcount();
        if (n > 0) update(chunk, static_cast<size_t>(n));
    }
}
