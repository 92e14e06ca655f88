// The record a run keeps on its files: its form, what fits in its room, and what a file system
// that refuses it leaves.
#include "decoding/files/FileRecord.h"
#include "decoding/files/FileCalls.h"
#include "decoding/kernels/Crc32.h"

#include "Records.h"
#include "TestSupport.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

TEST(SafeOutput, MergesOrDropsARecordTheFileSystemFindsTooLarge) {
    TTempDir dir;
    SKIP_WITHOUT_USER_ATTRIBUTES(dir);
    TFileRecord record;
    record.Size = 900;
    record.Pieces = {{0, 300, 1}, {300, 300, 2}, {700, 100, 3}};
    const auto written = [&](std::size_t room) {
        static std::size_t limit;
        limit = room;
        TFileCallsGuard restore;
        FileCalls.SetAttribute = [](int fd, const char* name, const void* value, std::size_t size,
                                    int flags) {
            if (size > limit) {
                errno = E2BIG;
                return -1;
            }
            return ::fsetxattr(fd, name, value, size, flags);
        };
        const std::string path = dir / "f";
        WriteFile(path, "");
        PutRecord(path, TFileRecord{});
        const int fd = open(path.c_str(), O_WRONLY);
        WriteRecord(fd, record);
        close(fd);
        return RecordOn(path);
    };
    EXPECT_EQ(written(1000), record);
    TFileRecord merged = record;
    merged.Pieces = {{0, 600, Crc32Combine(1, 2, 300)}, {700, 100, 3}};
    EXPECT_EQ(written(EncodeRecord(merged).size()), merged);
    // Not even merged: the older record goes, so that no run trusts it.
    EXPECT_EQ(written(EncodeRecord(merged).size() - 1), std::nullopt);
    EXPECT_EQ(FitRecord(record, EncodeRecord(merged).size() - 1), std::nullopt);
}

TEST(SafeOutput, ReadsARecordOnlyInTheFormItIsWritten) {
    TFileRecord full;
    full.Size = 1099511627776;
    full.Length = 9;
    full.FileCrc = 0xdeadbeef;
    full.Total = 5;
    full.Pieces = {{0, 300, 1}, {0, 600, 2}, {900, 300, 3}};
    full.Parts = {1, 2, 4, 5};
    full.Verified = {{0, 600}, {900, 1200}};
    const std::string bytes = EncodeRecord(full);
    EXPECT_EQ(DecodeRecord(bytes), full);
    EXPECT_EQ(DecodeRecord(EncodeRecord(TFileRecord{})), TFileRecord{});
    // Pieces are written in order and once, whatever order they came in.
    TFileRecord shuffled = full;
    shuffled.Pieces = {{900, 300, 3}, {0, 600, 2}, {0, 300, 1}, {900, 300, 3}, {50, 0, 9}};
    EXPECT_EQ(EncodeRecord(shuffled), bytes);
    // version 1, no flags, size 8, one piece: offset 2, size 3, CRC 7; parts from 1: a run of 2.
    const std::string small("\x01\x00\x08\x01\x02\x03\x07\x00\x00\x00\x01\x00\x02", 13);
    ASSERT_TRUE(DecodeRecord(small));
    EXPECT_EQ(DecodeRecord(small)->Pieces, (std::vector<TPiece>{{2, 3, 7}}));
    EXPECT_EQ(DecodeRecord(small)->Parts, (std::set<std::int64_t>{1, 2}));
    const auto with = [&small](std::size_t at, std::string_view replacement,
                               std::size_t count = 1) {
        return std::string(small).replace(at, count, replacement);
    };
    // The same with the verified ranges after the parts: one, from 2 after 0, of 3 bytes.
    const auto verified = [&with](std::string_view ranges) {
        return with(1, "\x08") + std::string(ranges);
    };
    ASSERT_TRUE(DecodeRecord(verified("\x01\x02\x03")));
    EXPECT_EQ(DecodeRecord(verified("\x01\x02\x03"))->Verified,
              (std::vector<std::pair<std::int64_t, std::int64_t>>{{2, 5}}));
    const struct {
        const char* What;
        std::string Bytes;
    } refused[] = {
        {"nothing", ""},
        {"another version", with(0, "\x02")},
        {"an unknown flag", with(1, "\x10")},
        {"verified ranges said and not there", with(1, "\x08")},
        {"no verified ranges", verified(std::string(1, '\0'))},
        {"an empty verified range", verified(std::string("\x01\x02\x00", 3))},
        {"verified ranges that meet", verified(std::string("\x02\x02\x03\x00\x01", 5))},
        // Only what the record says was written can have been proven.
        {"a verified range before the pieces", verified(std::string("\x01\x01\x03", 3))},
        {"a verified range past the pieces", verified(std::string("\x01\x02\x04", 3))},
        {"a verified range after the pieces", verified(std::string("\x01\x06\x01", 3))},
        {"a verified range past the largest position",
         verified("\x01\x02\xff\xff\xff\xff\xff\xff\xff\xff\x7f")},
        {"a byte more", small + '\0'},
        {"a byte less", small.substr(0, small.size() - 1)},
        {"cut inside a checksum", small.substr(0, 9)},
        {"cut after a piece", small.substr(0, 11)},
        {"a number in a longer form than it needs", with(2, std::string("\x88\x00", 2))},
        {"a number past 64 bits", with(2, "\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01")},
        {"a number past the largest size", with(2, "\xff\xff\xff\xff\xff\xff\xff\xff\x80\x01")},
        {"an empty piece", with(5, std::string(1, '\0'))},
        {"a piece that ends past the largest position",
         with(5, "\xff\xff\xff\xff\xff\xff\xff\xff\x7f")},
        {"more pieces than bytes", with(3, "\x7f")},
        {"a part run of none", with(12, std::string(1, '\0'))},
        {"part runs that meet", with(10, std::string("\x02\x00\x01\x00\x01", 5), 3)},
        {"pieces out of order",
         std::string("\x01\x00\x08\x02\x02\x03\x07\x00\x00\x00\x00\x01\x07\x00\x00\x00\x00", 17)},
    };
    for (const auto& c : refused)
        EXPECT_EQ(DecodeRecord(c.Bytes), std::nullopt) << c.What;
    EXPECT_TRUE(DecodeRecord(with(5, "\xff\xff\xff\xff\xff\xff\xff\xff\x3f")))
        << "the last position";
    // At most 1048576 part numbers, however few bytes say them.
    ASSERT_EQ(MaxRecordParts, 1048576);
    const auto partRun = [](std::uint64_t length) {
        return std::string("\x01\x00\x00\x00\x01\x00", 6) + StoredNumber(length);
    };
    ASSERT_TRUE(DecodeRecord(partRun(MaxRecordParts)));
    EXPECT_EQ(DecodeRecord(partRun(MaxRecordParts))->Parts.size(),
              static_cast<std::size_t>(MaxRecordParts));
    EXPECT_EQ(DecodeRecord(partRun(MaxRecordParts + 1)), std::nullopt);
}

TEST(SafeOutput, FitsARecordInto4000Bytes) {
    ASSERT_EQ(MaxRecordBytes, 4000u);
    // 665 pieces that meet, 6 bytes each; the size's length makes the record 4000 or 4001 bytes.
    const auto record = [](std::int64_t size) {
        TFileRecord r;
        r.Size = size;
        for (int k = 0; k < 665; ++k)
            r.Pieces.push_back({k * 10, 10, static_cast<std::uint32_t>(k)});
        return r;
    };
    ASSERT_EQ(EncodeRecord(record(1LL << 30)).size(), 4000u);
    EXPECT_EQ(FitRecord(record(1LL << 30)), EncodeRecord(record(1LL << 30)));
    ASSERT_EQ(EncodeRecord(record(1LL << 35)).size(), 4001u);
    const std::optional<TFileRecord> merged = DecodeRecord(FitRecord(record(1LL << 35)).value());
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->Pieces.size(), 1u);
    EXPECT_EQ(merged->Pieces, MergePieces(record(1LL << 35).Pieces));
    // Verified ranges that do not fit even then are left out: a copy is then written as any.
    TFileRecord apart;
    for (int k = 0; k < 5000; ++k) {
        apart.Pieces.push_back({k * 10, 10, static_cast<std::uint32_t>(k)});
        if (k % 2 == 0)
            apart.Verified.emplace_back(k * 10, k * 10 + 10);
    }
    const std::optional<TFileRecord> without = DecodeRecord(FitRecord(apart).value());
    ASSERT_TRUE(without);
    EXPECT_EQ(without->Pieces, MergePieces(apart.Pieces));
    EXPECT_TRUE(without->Verified.empty());
    // Those that fit beside the merged pieces stay.
    apart.Verified.resize(100);
    EXPECT_EQ(DecodeRecord(FitRecord(apart).value())->Verified, apart.Verified);
    // A record of 4000 bytes with them fits as it is.
    TFileRecord exact;
    exact.Pieces = {{0, 1 << 20, 0}};
    while (EncodeRecord(exact).size() < 3999)
        exact.Verified.emplace_back(3 * exact.Verified.size(), 3 * exact.Verified.size() + 1);
    // A size one byte longer to store makes it 4000.
    exact.Size = EncodeRecord(exact).size() == 3999 ? 128 : 0;
    ASSERT_EQ(EncodeRecord(exact).size(), 4000u);
    EXPECT_EQ(FitRecord(exact), EncodeRecord(exact));
}

TEST(SafeOutput, KeepsARecordAPieceAtATimeAsItWouldTheWhole) {
    // The pieces of a file cut in 40, in many orders, some with a piece that overlaps others, one
    // that comes twice or one that is empty; after each, the book stores what the whole record
    // does, merged by MergePieces, and fails a limit exactly when it is longer.
    std::mt19937 random(11);
    for (int round = 0; round < 120; ++round) {
        std::vector<TPiece> pieces;
        std::int64_t at = 0;
        for (int k = 0; k < 40; ++k) {
            // Sizes around 128 and 16384, where an offset's stored length changes.
            const std::int64_t size =
                std::uniform_int_distribution<std::int64_t>(100, round % 2 ? 150 : 17000)(random);
            pieces.push_back({at, size, static_cast<std::uint32_t>(random())});
            at += size;
        }
        // Every third round leaves gaps.
        if (round % 3 == 0)
            std::erase_if(pieces, [&](const TPiece&) { return random() % 4 == 0; });
        switch (round % 5) {
        case 1:
            pieces.push_back({pieces[3].Offset + pieces[3].Size / 2, pieces[3].Size, 5});
            break;
        case 4:
            pieces.push_back({pieces[3].Offset + 1, 1, 5});
            for (int k = 0; k < 3; ++k) {
                const std::int64_t offset =
                    std::uniform_int_distribution<std::int64_t>(0, at)(random);
                pieces.push_back({offset, std::max<std::int64_t>(1, at - offset) / 2 + 1, 6});
            }
            break;
        case 2:
            pieces.push_back(pieces[7]);
            break;
        case 3:
            pieces.push_back({pieces[5].Offset, 0, 9});
            break;
        }
        std::shuffle(pieces.begin(), pieces.end(), random);
        TFileRecord record;
        record.Size = at;
        record.Total = 40;
        TRecordBook book;
        book.Size = at;
        book.Total = 40;
        // Part numbers in any order, some twice, and none in every other round, where the room
        // the pieces take is the whole record's but for a byte.
        std::vector<std::int64_t> parts(pieces.size());
        std::iota(parts.begin(), parts.end(), 0);
        std::shuffle(parts.begin(), parts.end(), random);
        for (std::int64_t& part : parts)
            part = round % 2 ? part % 30 : 0;
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            book.AddPiece(pieces[k]);
            book.AddPart(parts[k]);
            record.Pieces.push_back(pieces[k]);
            record.Parts.insert(parts[k]);
            const std::string whole = EncodeRecord(record);
            ASSERT_EQ(book.Encode(false), whole) << "round " << round << ", piece " << k;
            EXPECT_EQ(book.Encode(false, whole.size()), whole);
            EXPECT_EQ(book.Encode(false, whole.size() - 1), std::nullopt);
            const std::optional<std::string> merged = book.Encode(true);
            ASSERT_TRUE(merged);
            const std::optional<TFileRecord> stored = DecodeRecord(*merged);
            ASSERT_TRUE(stored);
            ASSERT_EQ(stored->Pieces, MergePieces(record.Pieces)) << "round " << round;
            std::set<std::int64_t> numbered = record.Parts;
            numbered.erase(0);
            EXPECT_EQ(stored->Parts, numbered);
            EXPECT_EQ(book.Fit(whole.size() - 1),
                      merged->size() < whole.size() ? merged : std::optional<std::string>());
        }
    }
}
