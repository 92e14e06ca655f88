#pragma once

// Which file a section goes to, and by what name: the name as the disk can take it, and an
// earlier run's file joined where it is one to write into, or the first free numbered name.

#include "decoding/Report.h"
#include "decoding/files/FileId.h"
#include "decoding/files/OutputFile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What the run knows when it picks the file that a section goes to.
struct TOutputRequest {
    // The section's declared size, which a file of an earlier run must carry in its record.
    std::int64_t Size = 0;
    // The room a new file gets at once; a full disk shows here, before anything is written.
    std::int64_t Reserve = 0;
    TFileId Input;
    // The input file's own name, which a section whose name cannot be a file's takes.
    std::string InputName;
    // Whether a file is one the run itself created or already writes into.
    std::function<bool(const TFileId&)> Ours;
};

// Where in a folder the section named name goes first, before any " (2)": the folder part of
// name, and its file name without the trailing spaces and dots that cannot be on disk, with what
// the user should know when that is not the section's (see OpenSectionOutput).
struct TSectionFileName {
    std::string Folder;
    std::string Name;
    std::vector<TFinding> Notes;
};
TSectionFileName SectionFileName(const std::string& name, const std::string& inputName);

// The file that the section named name goes to, in directory. A name that cannot be a file's
// (empty, "." or ".." once trailing spaces and dots are dropped) becomes the input's name without
// its extension plus ".bin"; one longer than a file name may be is shortened before its
// extension. An existing file is written into only when it is the run's own, or carries an earlier
// run's record with the same size (on a file system without user attributes: has that size);
// else the name gets " (2)", " (3)", … before its extension, and the first that is free is
// created. A new file carries a record of its size at once. Notes() says which name was used when
// it is not the section's. Refuses, as OpenOutputFile does, the input, a locked file, one that is
// not a regular file and a symbolic link by the section's name; a file created that cannot have
// its room is removed again. A folder that refuses the file (EACCES, EROFS) throws
// EFolderRefusedError.
TOutputFile OpenSectionOutput(const std::string& directory, const std::string& name,
                              const TOutputRequest& request);
