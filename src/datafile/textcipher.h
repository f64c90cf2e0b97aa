#pragma once
// The text cipher of the data file: a keyed, position-dependent byte transform that is its
// own inverse. Every output byte depends only on the input byte, the key string and the
// byte's absolute position, so any slice can be processed on its own. It keeps casual
// readers out of a data file; it is not cryptography.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace vorpanel {

// The abstract text cipher: the string operations, built once on top of the buffer
// operations that a concrete cipher supplies.
class TTextCipherBase {
public:
    virtual ~TTextCipherBase() = default;

    // The first `length` bytes of `text` transformed as positions 0 to length-1; a length
    // of 0 means the whole text. The result always has exactly that many bytes.
    // Throws std::out_of_range when `length` is longer than the text.
    std::string EncryptString(std::string_view text, std::size_t length = 0) const;
    std::string DecryptString(std::string_view text, std::size_t length = 0) const;

    // The `length` bytes at `position` in `buffer`, transformed as positions `position` to
    // position+length-1, written to the start of `target`. Returns the number written.
    // Throws std::out_of_range when the buffer or the target is too short.
    virtual std::size_t EncryptBufferPos(std::span<const char> buffer, std::size_t position,
                                         std::span<char> target, std::size_t length) const = 0;
    virtual std::size_t DecryptBufferPos(std::span<const char> buffer, std::size_t position,
                                         std::span<char> target, std::size_t length) const = 0;

    virtual std::string GetPassword() const = 0;
    virtual void SetPassword(std::string password) = 0;

    // The first `length` source bytes transformed as positions 0 to length-1, written to the
    // start of `target` (which may be the source itself). Returns the number written.
    // Throws std::out_of_range when the source or the target is too short.
    virtual std::size_t EncryptBufferToBuffer(std::span<const char> source, std::span<char> target,
                                              std::size_t length) const = 0;
    virtual std::size_t DecryptBufferToBuffer(std::span<const char> source, std::span<char> target,
                                              std::size_t length) const = 0;

protected:
    TTextCipherBase() = default;
    TTextCipherBase(const TTextCipherBase&) = default;
    TTextCipherBase& operator=(const TTextCipherBase&) = default;
};

// The password cipher. Byte at position p: D[p] XOR K[p mod n] XOR 0xFF XOR (p AND 0x7E),
// where K is the key string of the password and n its length. The only state is the
// password; the key string is derived anew on every call, so calls are independent.
class TTextCipher final : public TTextCipherBase {
public:
    explicit TTextCipher(std::string password);

    std::size_t EncryptBufferPos(std::span<const char> buffer, std::size_t position,
                                 std::span<char> target, std::size_t length) const override;
    std::size_t DecryptBufferPos(std::span<const char> buffer, std::size_t position,
                                 std::span<char> target, std::size_t length) const override;

    std::string GetPassword() const override;
    void SetPassword(std::string password) override;

    std::size_t EncryptBufferToBuffer(std::span<const char> source, std::span<char> target,
                                      std::size_t length) const override;
    std::size_t DecryptBufferToBuffer(std::span<const char> source, std::span<char> target,
                                      std::size_t length) const override;

    // The key string of a password: the unsigned decimal StringCheckSum of the password
    // followed by the password's bytes. Never empty ("0" for the empty password).
    static std::string keyString(std::string_view password);

private:
    std::string password_;
};

} // namespace vorpanel
