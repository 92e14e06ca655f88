// Writes a benchmark corpus: one file of totalBytes random data encoded in parts of partBytes,
// both as one text file (one.txt) and as one text file per part (parts/partNNNN.txt), with article
// headers between the parts as a newsreader saves them.
#include "TestSupport.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DIR TOTAL_BYTES PART_BYTES\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const std::size_t total = std::strtoull(argv[2], nullptr, 10);
    const std::size_t partSize = std::strtoull(argv[3], nullptr, 10);
    const std::string data = RandomBytes(total, 1);
    mkdir((dir + "/parts").c_str(), 0755);

    std::FILE* whole = std::fopen((dir + "/one.txt").c_str(), "wb");
    if (!whole)
        return 1;
    int part = 1;
    for (std::size_t at = 0; at < total; at += partSize, ++part) {
        const std::string article =
            "Path: news.example!not-for-mail\r\nSubject: movie.bin (" + std::to_string(part) +
            ")\r\n\r\n" +
            YEncodeSection("movie.bin", std::string_view(data).substr(at, partSize),
                           static_cast<std::int64_t>(total), part,
                           static_cast<std::int64_t>(at) + 1);
        std::fwrite(article.data(), 1, article.size(), whole);
        char name[64];
        std::snprintf(name, sizeof name, "/parts/part%04d.txt", part);
        std::FILE* single = std::fopen((dir + name).c_str(), "wb");
        if (!single)
            return 1;
        std::fwrite(article.data(), 1, article.size(), single);
        std::fclose(single);
    }
    std::fclose(whole);
    std::FILE* original = std::fopen((dir + "/original.bin").c_str(), "wb");
    std::fwrite(data.data(), 1, data.size(), original);
    std::fclose(original);
    return 0;
}
