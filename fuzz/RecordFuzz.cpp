// The record a run keeps on its files, read from arbitrary bytes, as anyone can set it: a record is
// read only in the one form this program writes it, fitting it into less room keeps what it says
// of the file, and a run that joins a file by it never overwrites a byte it did not decode.
#include "FuzzSupport.h"

#include "decoding/files/FileRecord.h"

#include "TestSupport.h"

#include <sys/xattr.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    [[maybe_unused]] static const bool limited = (LimitFileSize(16 << 20), true);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<TFileRecord> record = DecodeRecord(bytes);
    if (!record)
        return 0;
    FUZZ_CHECK(EncodeRecord(*record) == bytes);
    for (std::size_t i = 0; i < record->Pieces.size(); ++i) {
        FUZZ_CHECK(record->Pieces[i].Size > 0 && record->Pieces[i].Offset >= 0);
        FUZZ_CHECK(i == 0 || record->Pieces[i - 1] < record->Pieces[i]);
    }
    FUZZ_CHECK(record->Parts.empty() || *record->Parts.begin() >= 1);
    FUZZ_CHECK(static_cast<std::int64_t>(record->Parts.size()) <= MaxRecordParts);
    for (const std::size_t limit : {std::size_t{16}, bytes.size() / 2, MaxRecordBytes}) {
        const std::optional<std::string> fitted = FitRecord(*record, limit);
        if (!fitted)
            continue;
        FUZZ_CHECK(fitted->size() <= limit);
        const std::optional<TFileRecord> back = DecodeRecord(*fitted);
        FUZZ_CHECK(back && back->Size == record->Size && back->Parts == record->Parts &&
                   back->Total == record->Total && back->FileCrc == record->FileCrc);
        FUZZ_CHECK(MergePieces(back->Pieces) == MergePieces(record->Pieces));
        // Left out where there is no room for them, never changed.
        FUZZ_CHECK(back->Verified.empty() || back->Verified == record->Verified);
    }
    if (record->Size > (1 << 20))
        return 0;
    // A file carrying the record, joined by a part of its size that writes its first byte only.
    TTempDir dir;
    const std::string before(64, 'o');
    WriteFile(dir / "f", before);
    FUZZ_CHECK(setxattr((dir / "f").c_str(), RecordAttribute, bytes.data(), bytes.size(), 0) == 0);
    WriteFile(dir / "in.txt", "=ybegin part=2 total=3 size=" + std::to_string(record->Size) +
                                  " name=f\r\n=ypart begin=1 end=1\r\nr\r\n=yend size=1\r\n");
    int checks = 0;
    bool kept = false;
    TDecodeReports reports;
    reports.Checked = [&checks, &kept](const TCheck& check) {
        ++checks;
        for (const TFinding& note : check.Notes)
            kept = kept || note.Kind == TFact::SoundCopyKept;
    };
    const std::string error = DecodeRunErrorOf({dir / "in.txt"}, reports);
    if (error.starts_with("Cannot write file"))
        return 0;
    FUZZ_CHECK(error == "no error");
    const std::string after = ReadFile(dir / "f");
    // Unproven, the part is not written where the record says a proven one was.
    FUZZ_CHECK(after.size() >= before.size() && after[0] == (kept ? 'o' : 'H'));
    FUZZ_CHECK(after.compare(1, before.size() - 1, before, 1) == 0);
    FUZZ_CHECK(FilesIn(dir.Path()).size() == 2);
    FUZZ_CHECK(checks >= 1 && checks <= 2);
    return 0;
}
