/*
 * Builds PAR2 packets in memory from file names and contents, and runs the par2 command through
 * the shell. MakePar2Set makes the main body first, because its MD5 is the set ID that goes into
 * the header of the other packets. It then adds a description and a checksum packet for each file,
 * and last the recovery slices, which the encoder computes through two temporary files. MakePacket
 * puts the header on each body, and Joined strings the finished packets into the bytes of one
 * file.
 */
#include "Par2Sets.h"

#include "decoding/repair/ReedSolomon.h"
#include "decoding/report/Words.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// The lengths are given because the types contain zero bytes, at which a plain literal would end.
const std::string MainType("PAR 2.0\0Main\0\0\0\0", 16);
const std::string FileDescType("PAR 2.0\0FileDesc", 16);
const std::string IfscType("PAR 2.0\0IFSC\0\0\0\0", 16);
const std::string RecvSlicType("PAR 2.0\0RecvSlic", 16);
const std::string CreatorType("PAR 2.0\0Creator\0", 16);

bool HavePar2() {
    return std::system("par2 -V >/dev/null 2>&1") == 0;
}

int RunPar2(const std::string& folder, const std::string& arguments) {
    const std::string command = "cd '" + folder + "' && par2 " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // A status from system() holds more than the exit code; -1 stands for a shell that did not
    // exit normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Le32(std::uint32_t value) {
    std::string bytes;
    // Lowest byte first, whatever the machine: 9 becomes 09 00 00 00.
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>(value >> 8 * i);
    return bytes;
}

std::string Le64(std::uint64_t value) {
    std::string bytes;
    for (int i = 0; i < 8; ++i)
        bytes += static_cast<char>(value >> 8 * i);
    return bytes;
}

namespace {

std::string Bytes(const TMd5Hash& hash) {
    return std::string(reinterpret_cast<const char*>(hash.data()), hash.size());
}

TMd5Hash Md5(std::string_view bytes) {
    return Md5Of(bytes.data(), bytes.size());
}

std::string Padded(std::string text) {
    // Rounds up to a multiple of 4: 7 letters become 8 bytes, while 8 stay 8 and an empty name
    // stays empty.
    text.resize((text.size() + 3) / 4 * 4, '\0');
    return text;
}

} // namespace

std::string MakePacket(const TMd5Hash& setId, const std::string& type, std::string_view body) {
    // The MD5 covers what follows it: set ID, type and body. The 32 bytes before that are magic,
    // length and the MD5 itself, so a body starts at byte 64 of its packet.
    const std::string tail = Bytes(setId) + type + std::string(body);
    return std::string("PAR2\0PKT", 8) + Le64(32 + tail.size()) + Bytes(Md5(tail)) + tail;
}

TMd5Hash FileIdOf(const TPar2File& file) {
    const std::string head = file.Data.substr(0, 16384);
    // The name is hashed without padding, unlike in the description's body.
    return Md5(Bytes(Md5(head)) + Le64(file.Data.size()) + file.Name);
}

std::string FileDescBody(const TMd5Hash& id, const TPar2File& file) {
    // The ID is at byte 0, the two MD5s at 16 and 32, the length at 48 and the name from 56; tests
    // change bodies at these places.
    return Bytes(id) + Bytes(Md5(file.Data)) + Bytes(Md5(file.Data.substr(0, 16384))) +
           Le64(file.Data.size()) + Padded(file.Name);
}

std::string Joined(const TPar2Set& set) {
    std::string bytes = set.Main;
    for (const std::string& packet : set.Descs)
        bytes += packet;
    for (const std::string& packet : set.Recovery)
        bytes += packet;
    return bytes;
}

TPar2Set MakePar2Set(const std::vector<TPar2File>& files, std::uint64_t sliceSize,
                     const std::vector<std::uint32_t>& exponents) {
    TPar2Set set;
    std::string mainBody = Le64(sliceSize) + Le32(static_cast<std::uint32_t>(files.size()));
    for (const TPar2File& file : files)
        mainBody += Bytes(FileIdOf(file));
    set.SetId = Md5(mainBody);
    set.Main = MakePacket(set.SetId, MainType, mainBody);
    // The input slices, zero-padded, in one buffer the encoder reads through a pipe-free file.
    std::string slices;
    for (const TPar2File& file : files) {
        const TMd5Hash id = FileIdOf(file);
        set.Descs.push_back(MakePacket(set.SetId, FileDescType, FileDescBody(id, file)));
        std::string ifsc = Bytes(id);
        // A file of 1000 bytes at slice size 64 gives 16 slices, the last with 40 bytes and 24
        // zeros. An empty file gives none.
        for (std::size_t at = 0; at < file.Data.size(); at += sliceSize) {
            std::string slice = file.Data.substr(at, sliceSize);
            slice.resize(sliceSize, '\0');
            // The four zeros hold the place of the CRC, written over them below.
            ifsc += Bytes(Md5(slice)) + Le32(0);
            const std::uint32_t crc = [&] {
                // The usual CRC-32, bit by bit: starts from all ones and is inverted at the end.
                std::uint32_t c = 0xFFFFFFFF;
                for (const char byte : slice) {
                    c ^= static_cast<unsigned char>(byte);
                    for (int k = 0; k < 8; ++k)
                        c = c & 1 ? (c >> 1) ^ 0xEDB88320 : c >> 1;
                }
                return ~c;
            }();
            std::memcpy(ifsc.data() + ifsc.size() - 4, Le32(crc).data(), 4);
            slices += slice;
        }
        set.Descs.push_back(MakePacket(set.SetId, IfscType, ifsc));
    }
    if (exponents.empty())
        return set;
    // Our encoder reads and writes files; a temporary pair holds the slices and the results.
    char inName[] = "/tmp/par2sets-in-XXXXXX";
    char outName[] = "/tmp/par2sets-out-XXXXXX";
    // mkstemp writes the chosen names over the X's, so the names are arrays and not literals.
    const int in = mkstemp(inName), out = mkstemp(outName);
    if (in < 0 || out < 0 ||
        write(in, slices.data(), slices.size()) != static_cast<ssize_t>(slices.size()))
        std::abort();
    // The slices point to these strings, which must live until the encoder has returned.
    const std::string inPath = inName, outPath = outName;
    std::vector<TKnownSlice> inputs;
    for (std::uint32_t i = 0; i * sliceSize < slices.size(); ++i)
        inputs.push_back({i, {in, &inPath, i * sliceSize, sliceSize}});
    std::vector<TSliceData> targets;
    // Result e goes to e * sliceSize, where the loop that makes the packets cuts it out again.
    for (std::size_t e = 0; e < exponents.size(); ++e)
        targets.push_back({out, &outPath, e * sliceSize, sliceSize});
    EncodeRecoverySlices(sliceSize, inputs, exponents, targets, {1, 1 << 20});
    std::string data(exponents.size() * sliceSize, '\0');
    if (pread(out, data.data(), data.size(), 0) != static_cast<ssize_t>(data.size()))
        std::abort();
    close(in);
    close(out);
    unlink(inName);
    unlink(outName);
    for (std::size_t e = 0; e < exponents.size(); ++e)
        set.Recovery.push_back(MakePacket(
            set.SetId, RecvSlicType, Le32(exponents[e]) + data.substr(e * sliceSize, sliceSize)));
    return set;
}

std::vector<std::string> Worded(const std::vector<TFinding>& problems) {
    std::vector<std::string> lines;
    for (const TFinding& problem : problems)
        lines.push_back(Words(problem));
    return lines;
}
