#pragma once

// Internal to the decoding library: the last part's file, left open while the writer's thread
// finishes it, so that the next part into the same file goes on without waiting, also from the
// next input; and the books of its parts the writer is still writing, each kept once its writes
// are done.

#include "decoding/Checks.h"
#include "decoding/Sections.h"
#include "decoding/files/LineReader.h"
#include "decoding/files/OutputFile.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

// Which of the parts before Settle waits for: all of them, all but the last, or none, when those
// not yet written, up to a dozen, wait for a later part's end.
enum class TSettle { All, AllButLast, Written };

class THeldPart {
  public:
    // Keeps a part's books once its writes are done: its check, and its file's record. output is
    // its file, still open; input the name of the input it came from.
    using TAccount = std::function<void(const TSectionStart& start, const TSectionFacts& facts,
                                        TOutputFile& output, const std::string& input)>;
    explicit THeldPart(TAccount account) : FAccount(std::move(account)) {}

    // An input begins.
    void BeginInput() { ++FInputs; }
    // Whether the error that ended the run was the held part's from an input before the one being
    // read.
    bool FailedBeforeInput() const { return FFailedBeforeInput; }

    // The held file, when the section named name, from the input whose file name is inputFile,
    // goes there: where choosing would look first in folder, still the same file there, and not
    // the one lines reads; with what the user should know of that name. Else lets go of it.
    std::optional<TOutputFile> Take(const std::string& name, const std::string& folder,
                                    const std::string& inputFile, const TLineReader& lines);
    // Holds output, whose part, from the input of that name, the writer may still be writing; the
    // part's CRC-32 is read once its writes are done.
    void Hold(TOutputFile&& output, const TSectionStart& start, const TSectionFacts& facts,
              const std::string& input);
    // Whether a part still being written lies in [start, end), or reaches past start when end is
    // not given.
    bool Meets(std::int64_t start,
               std::int64_t end = std::numeric_limits<std::int64_t>::max()) const;

    // Keeps the books of the parts before, in order, once all that each handed to the writer is
    // written; output is their file, still open.
    void Settle(TOutputFile& output, TSettle which = TSettle::All);
    // Keeps the held file's part's books, as that part's end would have, and closes it.
    void Release();
    // Lets go of the held file before it is read as the input at path, which it may be.
    void ReleaseBeforeReading(const std::string& path);
    // At an input's end: with another to follow, keeps its last part held for it.
    void EndInput(bool another);

  private:
    struct TPending {
        TSectionStart Start;
        TSectionFacts Facts;
        std::uint64_t Mark;
        std::string InputName;
        std::uint64_t Input;
        std::shared_ptr<const TDataCrc> Crc;
    };
    TAccount FAccount;
    std::optional<TOutputFile> FHeld;
    // In order, with the input each came from.
    std::deque<TPending> FPending;
    // The inputs begun so far.
    std::uint64_t FInputs = 0;
    bool FFailedBeforeInput = false;
};
