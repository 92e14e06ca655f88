#pragma once

#include "decoding/Report.h"
#include "decoding/files/Descriptor.h"
#include "decoding/files/FileId.h"
#include "decoding/files/FileRecord.h"
#include "decoding/files/Ranges.h"
#include "decoding/files/Writes.h"

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TOutputWriter;

// An output file, open for writing and held under an exclusive lock until it is closed. What is
// written gathers in a buffer that goes to the file when full, before a seek and at close, or,
// with a writer, to the writer's thread. Every failure throws EWriteError naming the path; one of
// the writer's shows at the next buffer handed over or at the next call that waits for the writer
// (every one but Reserve and Commit). The destructor, which runs only when an error is on its way
// out, writes what it holds and closes quietly.
class TOutputFile : public TOutputBuffers {
  public:
    TOutputFile(TDescriptor handle, std::string path);
    TOutputFile(TOutputFile&&) noexcept = default;
    TOutputFile& operator=(TOutputFile&&) = delete;
    ~TOutputFile();

    // From here on, full buffers go to writer's thread, which must outlive the file, while the
    // caller fills the next.
    void UseWriter(TOutputWriter* writer);
    // Waits until the writer has written all that this file handed it, and throws its error. When
    // another error ends the file's use, this gives the writer's instead, which came first.
    void Sync();
    // Hands what the buffer holds to the writer without waiting, so that DataSize and DataCrc
    // count it; Mark then tells Sync(mark) how far to wait.
    void HandOver() { Flush(); }
    std::uint64_t Mark() const;
    // As Sync, for what had been handed over when Mark gave mark, even after a failure.
    void Sync(std::uint64_t mark);
    // Whether Sync(mark) would return at once.
    bool Synced(std::uint64_t mark) const;
    bool HasWriter() const { return FWriter != nullptr; }
    // From here on, what is committed is counted and checked, but not written: a copy of bytes
    // that may already be in the file is compared before it may replace them.
    void Discard() { FDiscard = true; }

    // Room at the current position for size bytes, at most MaxReserve, to be written in place;
    // Commit says how many of them became the file's.
    unsigned char* Reserve(std::size_t size);
    // How much a Reserve should ask for to end a little past the next boundary, at most
    // MaxReserve: what goes past it is copied into the next buffer, so the less the better.
    std::size_t Room() const;
    void Commit(std::size_t size) { FUsed += size; }
    // Writes count bytes of value in large blocks, for the 0xFF that stands where no data is.
    void Fill(unsigned char value, std::int64_t count);
    // Reserves the room of the ranges [start, end) on the disk, for fills to come: false when the
    // disk cannot hold them all (no room, a quota, a file too large) or, where the file system
    // cannot reserve, when it has less room free. Some file systems keep what a refusal took past
    // the file's end, until the file is cut there.
    bool ReserveFill(const std::vector<std::pair<std::int64_t, std::int64_t>>& ranges);
    // Sets the position from the start of the file, where the data that DataSize counts starts.
    // With a writer, the writer moves there and shows what stops it as any write's error.
    void Seek(std::int64_t offset);
    void Close();

    const std::string& Path() const { return FPath; }
    TFileId Identity() const { return FIdentity; }
    // Whether opening created the file.
    bool Created() const { return FCreated; }
    // The data committed since the last Seek, counted as it is handed over, and its CRC-32,
    // whole once Sync, or Sync(mark) with a Mark taken after its last hand-over, has returned.
    std::int64_t DataSize() const { return FDataSize; }
    std::uint32_t DataCrc() const { return FDataCrc->Value(); }
    // Where that CRC-32 comes to be, to be read so even after a Seek has started the next one.
    std::shared_ptr<const TDataCrc> LaterDataCrc() const { return FDataCrc; }
    // Adds every range of data that reaches the file to written, which must outlive this file.
    void TrackWrites(TRanges* written) { FWritten = written; }
    // What choosing the file found: the record of an earlier run on a file it joins, and what
    // the user should know of the name used.
    const std::optional<TFileRecord>& Record() const { return FRecord; }
    const std::vector<TFinding>& Notes() const { return FNotes; }
    void SetNotes(std::vector<TFinding> notes) { FNotes = std::move(notes); }
    // Puts the run's record on the file (see WriteRecord).
    void SaveRecord(const TRecordBook& record);
    // Cuts the file to size, which gives back what was reserved past it.
    void Truncate(std::int64_t size);
    // The file's length on disk now.
    std::int64_t Length();

  private:
    friend TOutputFile OpenOutputFile(const std::string&, std::int64_t, TFileId);
    friend TOutputFile ReopenOutputFile(const std::string&, TFileId);
    friend struct TOutputChooser;

    // Writes what the buffer holds, or when aligned, only up to the last multiple of WriteSize in
    // the file, moving the rest to the start of the buffer that follows.
    void Flush(bool aligned = false);
    // Writes what the buffer holds and waits until all of it has reached the file.
    void Drain();
    // Throws the writer's error; the run ends with it.
    [[noreturn]] void Fail(int error);
    // Writes all of data at FPosition, adding what reaches the file to written when there is one.
    void WriteOut(const unsigned char* data, std::size_t size, TRanges* written = nullptr);

    TDescriptor FHandle;
    std::string FPath;
    // The writer and its buffer that the file fills, which go back to it with the file.
    struct TWriterUse {
        explicit TWriterUse(TOutputWriter* writer);
        TWriterUse(const TWriterUse&) = delete;
        TWriterUse& operator=(const TWriterUse&) = delete;
        ~TWriterUse();

        TOutputWriter* Writer;
        unsigned char* Buffer;
    };

    std::unique_ptr<unsigned char[]> FOwnBuffer;
    std::unique_ptr<TWriterUse> FWriter;
    unsigned char* FBuffer; // the own buffer, or the writer's being filled
    std::size_t FUsed = 0;
    bool FFailed = false;
    bool FDiscard = false;
    TFileId FIdentity;
    bool FCreated = false;
    std::int64_t FPosition = 0; // where the buffer's bytes go
    // Where the descriptor's position will be once everything handed over is written.
    std::int64_t FHandleAt = 0;
    std::int64_t FDataSize = 0;
    // Shared with the writer's thread while it checks a piece of it.
    std::shared_ptr<TDataCrc> FDataCrc = std::make_shared<TDataCrc>();
    TRanges* FWritten = nullptr;
    std::optional<TFileRecord> FRecord;
    std::vector<TFinding> FNotes;
};

// Opens the existing file at name without truncating it, or else creates it empty, with room for
// size bytes reserved, for the run to fill when it ends. Trailing spaces and dots of the file's
// name are not used on disk. Throws EFCreateError when the file is the one identified by input, is
// locked by another opener, is not a regular file, is reached through a symbolic link, or can be
// neither opened nor created; EWriteError when there is no room.
TOutputFile OpenOutputFile(const std::string& name, std::int64_t size, TFileId input);

// Opens again, at the end of a run, a file that the run created at path. Throws EFCreateError when
// the file there is no longer that one or cannot be opened and locked.
TOutputFile ReopenOutputFile(const std::string& path, TFileId identity);
