/*
 * Applies the data-file cipher by XORing each byte with a mask that depends on the key string and
 * the byte's absolute position. The string forms check the length, allocate a result of exactly
 * that length and pass it to the buffer forms. Each buffer form checks sizes and derives the key
 * string from the password anew. Decryption calls encryption because XOR with the same mask undoes
 * itself.
 */
#include "datafile/textcipher.h"

#include "datafile/checksum.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace vorpanel {

namespace {

unsigned char maskAt(std::string_view key, std::size_t p) {
    // p & 0x7E depends only on p mod 128, so the mask repeats every lcm(n, 128) positions.
    // Example: positions 4 and 5 both add 4.
    return static_cast<unsigned char>(static_cast<unsigned char>(key[p % key.size()]) ^ 0xFFu ^
                                      static_cast<unsigned char>(p & 0x7Eu));
}

// The transform of `length` bytes starting at absolute position `position`. `out` may be
// `in` itself: each byte is read before it is written.
void transform(std::string_view key, std::size_t position, const char* in, char* out,
               std::size_t length) {
    // The mask repeats every lcm(n, 128) positions; for long data it is laid out once and the
    // data XORed with it in plain runs, which the compiler vectorises.
    const std::size_t period = std::lcm(key.size(), std::size_t{128});
    // Example: a 20-byte key gives a period of 640, so only data of 2560 bytes or more builds the
    // pad.
    if (period <= 16384 && length >= 4 * period) {
        std::vector<unsigned char> pad(period);
        for (std::size_t i = 0; i < period; ++i) {
            pad[i] = maskAt(key, position + i);
        }
        // Each run starts at a multiple of the period from position, so pad[i] equals the mask of
        // position + j + i.
        for (std::size_t j = 0; j < length; j += period) {
            const std::size_t run = std::min(period, length - j);
            for (std::size_t i = 0; i < run; ++i) {
                out[j + i] = static_cast<char>(static_cast<unsigned char>(in[j + i]) ^ pad[i]);
            }
        }
        return;
    }
    for (std::size_t j = 0; j < length; ++j) {
        out[j] = static_cast<char>(static_cast<unsigned char>(in[j]) ^ maskAt(key, position + j));
    }
}

void requireRoom(std::size_t available, std::size_t needed, const char* what) {
    if (needed > available) {
        // The message gives both sizes; nothing is written when a check fails.
        throw std::out_of_range(std::string("text cipher: ") + what + " holds " +
                                std::to_string(available) + " bytes, " + std::to_string(needed) +
                                " asked for");
    }
}

// The first `length` bytes of text (all of it for 0) run through `toBuffer`, which fills
// the target string it is given.
template <typename ToBuffer>
std::string stringOf(std::string_view text, std::size_t length, ToBuffer&& toBuffer) {
    // An empty text with length 0 therefore yields an empty string.
    if (length == 0) {
        length = text.size();
    }
    requireRoom(text.size(), length, "text");
    // The target starts as zeros of exactly the requested length, and the buffer call overwrites
    // all of it.
    std::string target(length, '\0');
    toBuffer(target, length);
    return target;
}

} // namespace

std::string TTextCipherBase::EncryptString(std::string_view text, std::size_t length) const {
    return stringOf(text, length, [&](std::string& target, std::size_t n) {
        EncryptBufferToBuffer(text, target, n);
    });
}

std::string TTextCipherBase::DecryptString(std::string_view text, std::size_t length) const {
    return stringOf(text, length, [&](std::string& target, std::size_t n) {
        DecryptBufferToBuffer(text, target, n);
    });
}

TTextCipher::TTextCipher(std::string password) : password_(std::move(password)) {}

std::string TTextCipher::keyString(std::string_view password) {
    // The key string is rebuilt from password_ on every buffer call, so a SetPassword takes effect
    // at the next call.
    std::string key = checkSumText(StringCheckSum(password));
    key.append(password);
    return key;
}

std::size_t TTextCipher::EncryptBufferPos(std::span<const char> buffer, std::size_t position,
                                          std::span<char> target, std::size_t length) const {
    // Position is checked before it is subtracted, so buffer.size() - position cannot wrap around.
    requireRoom(buffer.size(), position, "buffer");
    requireRoom(buffer.size() - position, length, "buffer");
    requireRoom(target.size(), length, "target");
    transform(keyString(password_), position, buffer.data() + position, target.data(), length);
    return length;
}

std::size_t TTextCipher::DecryptBufferPos(std::span<const char> buffer, std::size_t position,
                                          std::span<char> target, std::size_t length) const {
    // The transform is its own inverse, so deciphering runs the same XOR.
    return EncryptBufferPos(buffer, position, target, length);
}

std::string TTextCipher::GetPassword() const {
    return password_;
}

void TTextCipher::SetPassword(std::string password) {
    password_ = std::move(password);
}

std::size_t TTextCipher::EncryptBufferToBuffer(std::span<const char> source, std::span<char> target,
                                               std::size_t length) const {
    requireRoom(source.size(), length, "source");
    requireRoom(target.size(), length, "target");
    transform(keyString(password_), 0, source.data(), target.data(), length);
    return length;
}

std::size_t TTextCipher::DecryptBufferToBuffer(std::span<const char> source, std::span<char> target,
                                               std::size_t length) const {
    return EncryptBufferToBuffer(source, target, length);
}

} // namespace vorpanel
