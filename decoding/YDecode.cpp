#include "decoding/YDecode.h"

std::size_t YDecode(const char* src, std::size_t len, unsigned char* dst, bool& escape) {
    unsigned char* out = dst;
    const char* end = src + len;
    const char* p = src;
    if (escape && p < end) {
        *out++ = static_cast<unsigned char>(*p++ - 106);
        escape = false;
    }
    while (p < end) {
        const unsigned char c = static_cast<unsigned char>(*p++);
        if (c != '=') {
            *out++ = static_cast<unsigned char>(c - 42);
        } else if (p < end) {
            *out++ = static_cast<unsigned char>(*p++ - 106);
        } else {
            escape = true;
        }
    }
    return static_cast<std::size_t>(out - dst);
}
