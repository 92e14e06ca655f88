/*
 * Wraps Nettle's MD5 so that a digest can be built from successive pieces or in one call, and
 * written as hex.
 */
#include "decoding/repair/Md5.h"

#include <nettle/md5.h>

struct TMd5::TState {
    md5_ctx Context;
};

TMd5::TMd5() : FState(std::make_unique<TState>()) {
    md5_init(&FState->Context);
}

// Defaulted here, where TState is complete, because unique_ptr needs the full type to delete it.
TMd5::~TMd5() = default;

void TMd5::Update(const void* data, std::size_t size) {
    md5_update(&FState->Context, size, static_cast<const std::uint8_t*>(data));
}

TMd5Hash TMd5::Finish() {
    TMd5Hash hash;
    md5_digest(&FState->Context, hash.size(), hash.data());
    return hash;
}

TMd5Hash Md5Of(const void* data, std::size_t size) {
    TMd5 md5;
    md5.Update(data, size);
    return md5.Finish();
}

std::string HexOf(const TMd5Hash& hash) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : hash) {
        // The high nibble goes first, so 0x3a gives "3a".
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}
