#pragma once

// Recovery sets for the repair's tests and fuzz targets: made by Debian's par2 when it is
// installed, or by our own writer, which also makes the hostile packets par2 never would.

#include "decoding/Report.h"
#include "decoding/repair/Md5.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Whether par2 can be run.
bool HavePar2();

// Runs par2 with the arguments in folder, quietly; returns its exit status.
int RunPar2(const std::string& folder, const std::string& arguments);

// The 16-byte packet types.
extern const std::string MainType, FileDescType, IfscType, RecvSlicType, CreatorType;

// A packet with its header and a right MD5; a wrong length or MD5 is the caller's to make.
std::string MakePacket(const TMd5Hash& setId, const std::string& type, std::string_view body);

std::string Le32(std::uint32_t value);
std::string Le64(std::uint64_t value);

struct TPar2File {
    std::string Name;
    std::string Data;
};

// The packets of a set of files as our writer makes them.
struct TPar2Set {
    TMd5Hash SetId{};
    std::string Main;
    std::vector<std::string> Descs;    // FileDesc then IFSC of each file, in Main order
    std::vector<std::string> Recovery; // one RecvSlic packet per exponent asked
};

// The set of files with recovery slices of the given exponents, computed with our encoder.
// The files are numbered in the order given (par2 sorts them by ID; readers follow Main).
TPar2Set MakePar2Set(const std::vector<TPar2File>& files, std::uint64_t sliceSize,
                     const std::vector<std::uint32_t>& exponents);

// Every packet of the set, in order: what a PAR2 file of it holds.
std::string Joined(const TPar2Set& set);

// A FileDesc body: ID, MD5, 16 KiB MD5, length, name padded to 4.
std::string FileDescBody(const TMd5Hash& id, const TPar2File& file);
TMd5Hash FileIdOf(const TPar2File& file);

// The problems met reading PAR2 files, as the terminal words them.
std::vector<std::string> Worded(const std::vector<TFinding>& problems);
