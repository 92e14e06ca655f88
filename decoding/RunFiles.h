#pragma once

// Internal to the decoding library: the books a run keeps on the files it writes into, which it
// puts on each file as its record after every section, fills where no section wrote once it ends,
// and hands to the recovery sets.

#include "decoding/Checks.h"
#include "decoding/RunRecovery.h"
#include "decoding/Sections.h"
#include "decoding/files/FileId.h"
#include "decoding/files/FileRecord.h"
#include "decoding/files/OutputFile.h"

#include <sys/types.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// An output file that the run created, or one of an earlier run's that it writes into, and what
// the run knows of it.
struct TRunFile {
    std::string Path;
    TFileId Identity;
    TFileFacts Facts;
    // The size it was created with, or that its record gave: what a later run must declare.
    std::int64_t Declared = 0;
    // False for a file of an earlier run: that run filled its gaps, and what it wrote is not
    // all in the record, so nothing of it is filled again.
    bool Created = true;
    // The pieces on disk of sections that failed their own checks, each with its input's name.
    std::map<TPiece, std::string> Failed;
    // Where the pieces lie, and where pieces their trailers proved lie, which no other has written
    // over since: a copy of those bytes is only checked, so that a damaged one never replaces them.
    TRanges Data, Sound;
    // The record put on the file after each section, kept beside the facts it is made of.
    TRecordBook Book;

    // The bytes of piece are on disk now, from input, proven by its trailer or failed, or neither,
    // and the pieces it covers whole are gone. Gives what it replaced that was not the same: the
    // input of a failed copy, "" for another.
    std::optional<std::string> AddPiece(const TPiece& piece, bool proven, bool failed,
                                        const std::string& input);
    void AddPart(std::int64_t part);
    // The book as the facts now stand.
    const TRecordBook& BookNow();
    // Keeps what the section gave in the file's record, and gives a single section that ended in
    // its trailer the size it decoded; in open when the file is still open there.
    void Keep(const TSectionStart& start, const TSectionFacts& facts, TOutputFile* open = nullptr);
};

// The files a run keeps books on, and the folders it wrote into and read from, for the recovery
// sets.
class TRunFiles {
  public:
    // The files this run created, in the order it created them.
    const std::vector<std::unique_ptr<TRunFile>>& All() const { return FFiles; }
    // The books of the file output is, a new one for a file just created with size; nothing for
    // a file there before the run without a record.
    TRunFile* FileOf(const TOutputFile& output, std::int64_t size);
    // The books of a file open now that the run keeps books on: no other file can have its
    // number meanwhile.
    TRunFile* KnownFile(const TOutputFile& output) const;
    // Whether the run keeps books on the file id is.
    bool Ours(const TFileId& id) const { return FFilesById.contains({id.Device, id.Inode}); }

    // The folder of a section's file, and of an input, each kept once.
    void AddFolder(const std::string& folder);
    void AddInputFolder(const std::string& folder);
    // A section with problems went into a file the run keeps no books on.
    void AddUntrackedDamage() { FUntrackedDamage = true; }

    // Writes 0xFF wherever no section wrote in the files the run created, going on past a file
    // that cannot be completed: gives the first such error, and adds each such file to failed.
    // Pulses through a large fill.
    std::exception_ptr Complete(const std::function<void()>& pulse,
                                std::set<const TRunFile*>* failed = nullptr);

    // What the run knows of its files, for the recovery sets; Adopt takes back their new paths
    // and identities.
    TRunOutputs Outputs() const;
    void Adopt(const TRunOutputs& outputs);

  private:
    std::vector<std::unique_ptr<TRunFile>> FFiles;
    std::map<std::pair<dev_t, ino_t>, TRunFile*> FFilesById;
    std::vector<std::string> FFolders;
    bool FUntrackedDamage = false;
    std::vector<std::string> FInputFolders;
};
