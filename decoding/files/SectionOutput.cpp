#include "decoding/files/SectionOutput.h"

#include "decoding/Errors.h"
#include "decoding/fields/Names.h"
#include "decoding/files/FileCalls.h"
#include "decoding/files/FileRecord.h"
#include "decoding/files/OutputOpening.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>
#include <utility>

namespace {

// The error for an output that the system refused: a folder that takes no new file says so, so
// that the run can ask for another.
[[noreturn]] void Refuse(const std::string& path, int error) {
    if (error == EACCES || error == EROFS)
        throw EFolderRefusedError(CreateFailed(path, TWhy::System, error), Reason(error));
    throw CreateError(path, error);
}

} // namespace

// Picks, opens and where needed creates the file a section goes to (see OpenSectionOutput).
struct TOutputChooser {
    const std::string& Directory;
    const TOutputRequest& Request;

    // The file by the name on disk, when it is one to write into; nothing when the name is
    // another's. The section's own name refuses as OpenOutputFile does; a numbered one that
    // cannot be used is passed over.
    std::optional<TOutputFile> Try(const std::string& name, bool numbered) const {
        const std::string path = Directory + name;
        for (;;) {
            int handle = FileCalls.Open(path.c_str(), O_WRONLY | OpenFlags, 0);
            if (handle >= 0) {
                TOutputFile file(TDescriptor(handle), path);
                try {
                    file.FIdentity = TakeOutput(handle, path, Request.Input);
                } catch (const EFCreateError&) {
                    if (numbered)
                        return std::nullopt;
                    throw;
                }
                if (Request.Ours && Request.Ours(file.FIdentity))
                    return file;
                TStoredRecord stored = ReadRecord(handle);
                if (stored.Record && stored.Record->Size == Request.Size) {
                    file.FRecord = std::move(stored.Record);
                    return file;
                }
                struct stat info {};
                if (!stored.Supported && fstat(handle, &info) == 0 && info.st_size == Request.Size)
                    return file;
                return std::nullopt;
            }
            if (errno != ENOENT) {
                if (numbered)
                    return std::nullopt;
                Refuse(path, errno);
            }
            // O_EXCL: a file that appears meanwhile is looked at as any existing one.
            handle = FileCalls.Open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | OpenFlags, 0666);
            if (handle < 0 && errno == EEXIST)
                continue;
            if (handle < 0)
                Refuse(path, errno);
            TOutputFile file(TDescriptor(handle), path);
            file.FIdentity = TakeOutput(handle, path, Request.Input);
            file.FCreated = true;
            try {
                Allocate(handle, path, 0, Request.Reserve);
            } catch (const EWriteError&) {
                // Nothing of it is anyone's yet.
                unlink(path.c_str());
                throw;
            }
            TFileRecord record;
            record.Size = Request.Size;
            WriteRecord(handle, record);
            return file;
        }
    }
};

TSectionFileName SectionFileName(const std::string& name, const std::string& inputName) {
    TSectionFileName result;
    // As DiskName has it, without the refusal: the folder part of name stays as it is.
    const std::size_t start = name.rfind('/') + 1;
    result.Folder = name.substr(0, start);
    std::size_t end = name.size();
    while (end > start && (name[end - 1] == ' ' || name[end - 1] == '.'))
        --end;
    std::string& own = result.Name;
    own = name.substr(start, end - start);
    std::replace(own.begin(), own.end(), '\0', '-');
    if (own.empty()) {
        own = FitFileName(inputName.substr(0, ExtensionStart(inputName)) + ".bin", "", NAME_MAX);
        result.Notes.push_back(
            {.Kind = TFact::NameCannotBeFile, .Name = own, .Text = name.substr(start)});
    } else if (own.size() > NAME_MAX) {
        own = FitFileName(own, "", NAME_MAX);
        result.Notes.push_back(
            {.Kind = TFact::NameTooLong, .Name = own, .Text = name.substr(start)});
    }
    return result;
}

TOutputFile OpenSectionOutput(const std::string& directory, const std::string& name,
                              const TOutputRequest& request) {
    TSectionFileName named = SectionFileName(name, request.InputName);
    const std::string& folder = named.Folder;
    const std::string& own = named.Name;
    std::vector<TFinding>& notes = named.Notes;
    const TOutputChooser chooser{directory + folder, request};
    constexpr int Tries = 1000;
    for (int n = 1; n <= Tries; ++n) {
        const std::string candidate =
            n == 1 ? own : FitFileName(own, " (" + std::to_string(n) + ")", NAME_MAX);
        // A name the section did not give is passed over as a numbered one is.
        if (std::optional<TOutputFile> file = chooser.Try(candidate, n > 1 || !notes.empty())) {
            if (n > 1)
                notes.push_back({.Kind = TFact::NameTaken, .Name = candidate, .Other = own});
            file->SetNotes(std::move(notes));
            return std::move(*file);
        }
    }
    throw CreateError(directory + folder + own, TWhy::NamesTaken);
}
