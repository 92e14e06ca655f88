// Benchmark driver: decodes each input file given, in order, as one run of the window would.
#include "decoding/DecodeFile.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    try {
        for (int i = 1; i < argc; ++i)
            DecodeFile(argv[i]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
