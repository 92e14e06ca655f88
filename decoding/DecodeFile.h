#pragma once

#include "decoding/Report.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// How a run tells its caller what it is doing. Any of them may be left empty.
struct TDecodeReports {
    // A section starts: shows its name and lets the window catch up on its events.
    std::function<void(const std::string& name)> ShowName;
    // The section is written and closed.
    std::function<void()> ClearName;
    // A section has been checked, once it is written; and, when the run ends, each output file
    // that has data missing or a whole-file checksum that does not match. A note about the name a
    // section's file was written as comes as its own check, named by the input, before it.
    std::function<void(const TCheck& check)> Checked;
    // Called every 50 ms or so while a long section or a long fill goes on, so that a window can
    // handle its events meanwhile.
    std::function<void()> Pulse;
    // How far the run has read into the input it decodes, of the input's size: before each pulse
    // while it reads, as each section starts (before its name), and once at the input's start and
    // end, so that a bar can move within a file.
    std::function<void(std::int64_t read, std::int64_t size)> Progress;
    // The folder a section's file goes to refuses it (reason: "Permission denied", "Read-only
    // file system"); called on the run's thread, which waits for it. A folder returned takes that
    // file and the rest of the run's, and is asked about again should it refuse too; nothing
    // lets the error go on.
    std::function<std::optional<std::string>(const std::string& folder, const std::string& reason)>
        OtherFolder;
};

// One or more input files decoded in turn, as one run: the parts of a file may come in any of
// them. A file the run creates holds its declared size (a single section that ends in its trailer:
// the size it decoded), and every range that no section of the run wrote reads as 0xFF once the
// run ends, whether it ends with Finish or with an error. Each file it writes carries a record of
// what has been written, by which a later run joins it and checks it whole; an existing file
// without one is left alone (see OpenSectionOutput).
class TDecodeRun {
  public:
    explicit TDecodeRun(TDecodeReports reports = {});
    // A run left without Finish or an error (the caller's own exception) still completes its files;
    // what fails then is not reported.
    ~TDecodeRun();
    TDecodeRun(const TDecodeRun&) = delete;
    TDecodeRun& operator=(const TDecodeRun&) = delete;

    // Decodes every yEnc section of the text file at path into a file of the section's name, in the
    // input's directory or the run's output folder. Throws an EDecodeError on the first failure,
    // which ends the run: sections finished before it stay written, and the run's files are
    // completed before the error goes on.
    //
    // With another, the caller decodes another input next, at once: the last part of this one
    // may then still be written, its file open and locked, until the next input takes the file
    // or lets it go, or Finish does. Its check comes then, and its error ends the run there (see
    // FailedBeforeInput). Without, everything of this input is written when Decode returns.
    void Decode(const std::string& path, bool another = false);
    // The same for what descriptor fd reads (see TDescriptorInput), such as a pipe: its files go
    // into the run's output folder, or else the current one. Messages name it as DescriptorName
    // does; a section whose name cannot be a file's is written as stdin.bin, or fdN.bin.
    void DecodeDescriptor(int fd);
    // From the next section on, the run's files go into folder instead of each input's own;
    // an empty folder goes back to that.
    void SetOutputFolder(const std::string& folder);
    // Ends the run: completes the files it created and reports the ones with data missing.
    void Finish();
    // Asks the run to stop once the section being written is: the input being read is left there,
    // and Decode reads no other, until Finish ends the run as it would after the last input. May be
    // called from a report, such as a pulse.
    void Stop();
    bool Stopped() const;
    // Whether the error that ended the run was the input's before, decoded with another, and not
    // the one whose Decode or DecodeDescriptor gave it. That one is then as if never read, for a
    // new run to decode.
    bool FailedBeforeInput() const;

    // Once the run has ended, by Finish or by an error, checks the recovery sets (PAR2 files,
    // known by their content) in the folders it wrote into that protect a file it wrote or whose
    // recovery slices it wrote, and those in its inputs' folders that protect a file it wrote
    // elsewhere. A file the run created is checked from the CRC-32s of the sections it wrote,
    // reading back only the slices those cannot vouch for; the sets' other files are read. A file
    // the run decoded under another name than its set's is renamed to the set's, never over an
    // existing file; where that one holds the same bytes, the run's copy is removed instead.
    // Throws ERepairError when a file cannot be read.
    TRecoveryReport CheckRecovery(const TRecoveryProgress& progress = {});
    // Repairs every set whose damage can all be mended (TRecoveryReport::CanRepair), with what the
    // last CheckRecovery found, checking first when there was none: each repaired file is written
    // beside the damaged one, checked against its set's MD5 and only then renamed over it.
    // Throws ERepairError when a file cannot be read or written; the damaged files stay as they
    // were.
    TRecoveryReport Repair(const TRecoveryProgress& progress = {});
    // Once the run has ended, and after CheckRecovery or Repair where its files have sets: the
    // archive sets among the files it wrote, with their volumes beside them, and whether each can
    // be extracted: not while a volume is damaged or missing (see FindRunArchives).
    TUnpackReport Archives();
    // Extracts every set that Archives finds Ready, each into a new folder named after it, beside
    // it or in options.Folder (see UnpackRunArchives).
    TUnpackReport Unpack(const TUnpackOptions& options = {});
    // The same for the Ready sets of found, gathered from the Archives of one run or several.
    static TUnpackReport Unpack(const TUnpackReport& found, const TUnpackOptions& options);

  private:
    struct TState;
    std::unique_ptr<TState> F;

    // Runs decode, which reads one input; an error in it ends the run.
    void Guarded(const std::function<void()>& decode);
    // Runs work; an error in it ends the run, once the part still held has its books.
    void EndingOnError(const std::function<void()>& work);
};

// How messages name the input that descriptor fd reads: "standard input" for 0, else
// "descriptor N".
std::string DescriptorName(int fd);

// A run of the one file at path.
void DecodeFile(const std::string& path, const TDecodeReports& reports = {});
