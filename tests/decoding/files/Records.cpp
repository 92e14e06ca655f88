/*
 * Puts records in a file's extended attribute, reads them back and encodes single numbers for
 * hand-made ones.
 */
#include "Records.h"

#include "TestSupport.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

std::optional<TFileRecord> RecordOn(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return std::nullopt;
    const TStoredRecord stored = ReadRecord(fd);
    close(fd);
    return stored.Record;
}

void PutRecord(const std::string& path, const TFileRecord& record) {
    const std::string bytes = EncodeRecord(record);
    // A failed assertion returns from this helper only; the calling test runs on.
    ASSERT_EQ(setxattr(path.c_str(), RecordAttribute, bytes.data(), bytes.size(), 0), 0);
}

bool HasUserAttributes(const std::string& folder) {
    const std::string probe = folder + "/.probe";
    WriteFile(probe, "");
    const bool supported = setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
    unlink(probe.c_str());
    return supported;
}

std::string StoredNumber(std::uint64_t value) {
    std::string bytes;
    // The top bit says more bytes follow: 300 gives 0xAC, then 0x02. Zero skips the loop and still
    // gives one byte.
    for (; value >= 0x80; value >>= 7)
        bytes += static_cast<char>(0x80 | (value & 0x7F));
    return bytes + static_cast<char>(value);
}
