#pragma once

// Internal to the writer: what its files share in wording a finding.

#include "decoding/report/Translate.h"
#include "decoding/report/Words.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// At most this many items of a list are named in one line; the rest are counted.
constexpr std::size_t ListedItems = 10;

// The face's words for a text, which is marked for translation where it is written, and its
// numbers.
class TWords {
  public:
    explicit TWords(const TFace& face) : FFace(face) {}

    std::string operator()(const char* text) const;
    std::string Number(std::int64_t count) const;

  private:
    const TFace& FFace;
};

// A CRC-32 as eight hexadecimal digits.
std::string Hex(std::int64_t value);

// "a", "a and b", "a, b and c", and past the items listed "a, b, …, j and 5 more".
std::string ListText(const TWords& words, const std::vector<std::string>& items,
                     std::int64_t count);

// A recovery set's counts and verdicts: "3 of 40 slices damaged", "<before>, 5 recovery slices
// found", "needs 2 more recovery slices", "more than the 32768 slices one repair can rebuild".
std::string SlicesDamaged(const TWords& words, std::uint32_t damaged, std::uint32_t slices);
std::string SlicesFound(const TWords& words, std::string_view before, std::uint32_t recovery);
std::string NeedsMore(const TWords& words, std::uint32_t more);
std::string TooMany(const TWords& words, std::uint32_t limit);

// The words for the findings of an archive set's extraction.
std::string UnpackWords(const TFinding& finding, const TWords& words);

// The words for what reading a folder's PAR2 files met; empty for a kind of another wing.
std::string Par2Words(const TFinding& finding, const TWords& words);
