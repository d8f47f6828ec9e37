#pragma once
// The reader of every binary data file: a whole file (read through the engine's file utilities, so the
// enciphered-resource layer applies) or a caller's buffer, read front to back from a cursor.
// Multi-byte values are big-endian in the readers named J..., native order in the others.
//
// Every read is bounded by the data: a read past the end yields 0 / an empty value, consumes nothing
// beyond the end, and sets a sticky failure flag (failed()) that callers test after parsing. A length or
// count with its top bit set (32,768 or more) is not valid data: it yields an empty value and fails.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace fw {

class InputStream {
public:
    explicit InputStream(const std::string& name);
    explicit InputStream(const char* name);
    // Reads the caller's buffer in place; the caller keeps it alive for the stream's lifetime.
    InputStream(unsigned char* buffer, unsigned long size);
    InputStream(const unsigned char* buffer, unsigned long size);
    ~InputStream();
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;

    virtual bool isFileExist(const std::string& name);

    // True when the stream owns file data (a stream over a caller's buffer reports invalid()).
    bool valid() const { return !data_.empty(); }
    bool invalid() const { return !valid(); }

    // True once any read ran past the end of the data or met an invalid length; stays set until reset().
    bool failed() const { return failed_; }
    // Bytes left after the cursor, and the cursor's offset from the start.
    uint64_t remaining() const { return pos_ < 0 ? static_cast<uint64_t>(-(pos_ + 1)) : 0; }
    uint64_t tell() const { return size_ - remaining(); }
    uint64_t size() const { return size_; }
    const unsigned char* data() const { return size_ ? end_ - size_ : nullptr; }

    void reset();
    // Moves the cursor by n bytes (negative moves back); a move outside the data clamps and fails.
    void Skip(int n);
    // Copies n bytes; past the end, copies what is left, zero-fills the rest and fails.
    void read(void* destination, int n);
    void ReadInt8Array(std::vector<int8_t>& out);
    void ReadUInt8Array(std::vector<uint8_t>& out);

    int8_t ReadInt8() { return static_cast<int8_t>(ReadUInt8()); }
    uint8_t ReadUInt8() {
        const unsigned char* p = take(1);
        return __builtin_expect(p != nullptr, 1) ? p[0] : 0;
    }
    bool ReadBool() { return ReadUInt8() == 1; }
    int16_t ReadInt16() { return loadNative<int16_t>(); }
    int32_t ReadInt32() { return loadNative<int32_t>(); }
    int64_t ReadInt64() { return loadNative<int64_t>(); }
    int16_t ReadJInt16() { return static_cast<int16_t>(ReadJUInt16()); }
    uint16_t ReadJUInt16() { return __builtin_bswap16(loadNative<uint16_t>()); }
    int32_t ReadJInt32() { return static_cast<int32_t>(ReadJUInt32()); }
    uint32_t ReadJUInt32() { return __builtin_bswap32(loadNative<uint32_t>()); }
    int64_t ReadJInt64() { return static_cast<int64_t>(__builtin_bswap64(loadNative<uint64_t>())); }
    float ReadJFloat();
    // Reads count big-endian 32-bit values into out in one pass; past the end, reads what is there,
    // zero-fills the rest and fails. Returns how many were read.
    size_t ReadJInt32Block(int32_t* out, size_t count);
    std::string ReadStringUTF8();
    std::string ReadEncryptStringUTF8();
    std::vector<int16_t> ReadArray1Int16();
    std::vector<int32_t> ReadArray1Int32();
    std::vector<std::vector<int16_t>> ReadArray2Int16();
    std::vector<std::vector<int32_t>> ReadArray2Int32();

    std::string getWritablePath() const;

private:
    void openFile(const std::string& name);
    void attach(const unsigned char* data, uint64_t size);
    // The cursor's address; only meaningful while pos_ is negative (not past the end). The offset is
    // summed first: end_ + pos_ alone may point before the data (or offset a null end_).
    const unsigned char* cursor() const { return end_ + (pos_ + 1); }
    // After a read past the end the cursor sits beyond it: the out-of-line moves bring it back first.
    void settle() {
        if (pos_ >= 0) pos_ = -1;
    }
    // Reserves n bytes at the cursor: returns a pointer to them, or nullptr (and fails) when fewer are left.
    // All inline, the failure too: a loop of reads then makes no call, so the compiler keeps the cursor
    // in a register across the reads instead of storing and loading it for every value.
    const unsigned char* take(uint32_t n) {
        const int64_t at = pos_;
        const int64_t next = at + static_cast<int64_t>(n);
        pos_ = next;
        if (__builtin_expect(next >= 0, 0)) {
            failed_ = true;
            return nullptr;
        }
        return end_ + (at + 1);
    }
    // One value at the cursor, one bounds check; 0 (and failure) past the end. The check is the sign of
    // the advanced cursor (see pos_), which the add that advances it already yields, so a read costs its
    // load, the add and one branch that is never taken. A failed read advances the cursor all the same:
    // the cursor then grows by the same step in every read, so in a loop of reads the compiler drives the
    // loop's own count from it instead of keeping a second counter.
    template <class T>
    T loadNative() {
        const int64_t at = pos_;
        const int64_t next = at + static_cast<int64_t>(sizeof(T));
        pos_ = next;
        if (__builtin_expect(next >= 0, 0)) {
            failed_ = true;
            return 0;
        }
        // A typed (unaligned) load rather than memcpy or a may_alias type: a byte-wise read may alias the
        // stream's own members (the cursor), which makes the compiler store the cursor back before every
        // value; a plain T load does not, so a loop of reads keeps the cursor in a register and stores it
        // once. The data is only ever read through this path (it was written byte-wise, which orders
        // before any load); the type may sit at any address.
        typedef T Unaligned __attribute__((aligned(1)));
        return *reinterpret_cast<const Unaligned*>(end_ + (at + 1));
    }
    // A 15-bit length or count; -1 (and failure) when the top bit is set or the prefix is missing.
    int readCount();

    std::vector<unsigned char> data_;
    // The data is the size_ bytes before end_; the cursor is end_ + pos_ + 1, with pos_ from -size_ - 1
    // (the start) up to -1 (the end). Counted one short of the end, a read of n bytes fits exactly when
    // pos_ + n is still negative. A read past the end leaves pos_ at 0 or above (and failed_ set): the
    // queries read that as the end, and everything out of line settles it back to -1 before it moves.
    // An empty stream has a null end_ and size 0.
    const unsigned char* end_ = nullptr;
    int64_t pos_ = -1;
    uint64_t size_ = 0;
    bool failed_ = false;
};

}  // namespace fw
