#pragma once

#include "decoding/Report.h"
#include "decoding/report/Words.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

// Every failure of a decode run is one of these. what() is the exact text the user sees, in
// English; Fact() is what a face words in its own language.
class EDecodeError : public std::runtime_error {
  public:
    explicit EDecodeError(TFinding fact)
        : std::runtime_error(Words(fact)), FFact(std::move(fact)) {}
    // A failure of no kind of its own: its words stand as they are.
    explicit EDecodeError(const std::string& message)
        : EDecodeError(TFinding{.Kind = TFact::Message, .Text = message}) {}
    const TFinding& Fact() const { return FFact; }

  private:
    TFinding FFact;
};

// The input file could not be opened or read.
class EFOpenError : public EDecodeError {
  public:
    using EDecodeError::EDecodeError;
};

// A header or part line field is not a 32-bit decimal integer.
class EConvertError : public EDecodeError {
  public:
    using EDecodeError::EDecodeError;
};

// A part header stands on the input's last line, so there is no part line.
class EListError : public EDecodeError {
  public:
    using EDecodeError::EDecodeError;
};

// A header or part line lacks a field the section needs, or gives it a value that would misplace
// data.
class EFormatError : public EDecodeError {
  public:
    using EDecodeError::EDecodeError;
};

// An output file could not be opened or created.
class EFCreateError : public EDecodeError {
  public:
    using EDecodeError::EDecodeError;
};

// An output's folder takes no new file there: it may not be written in (EACCES) or is on a
// read-only file system (EROFS), so that another folder can be asked for.
class EFolderRefusedError : public EFCreateError {
  public:
    EFolderRefusedError(TFinding fact, std::string reason)
        : EFCreateError(std::move(fact)), FReason(std::move(reason)) {}
    // The system's words for the refusal, such as "Permission denied".
    const std::string& Why() const { return FReason; }

  private:
    std::string FReason;
};

// Writing, positioning or closing an output file failed.
class EWriteError : public EDecodeError {
  public:
    using EDecodeError::EDecodeError;
};

// An error's words for face: a run's by its facts, in the face's language; any other as it stands.
inline std::string ErrorWords(const std::exception& error, const TFace& face) {
    if (const auto* failure = dynamic_cast<const EDecodeError*>(&error))
        return Words(failure->Fact(), face);
    return error.what();
}

// The system's words for an errno value, as a message gives them after its path.
inline std::string Reason(int error) {
    return std::generic_category().message(error);
}
