/*
 * Produces random and SHA-256 values as text: both functions fill a byte buffer, pass it through
 * Hex, and throw rather than return a partial result.
 */
#include "services/Crypto.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <vector>

namespace qw::services {
namespace {
// Writes the high four bits first and keeps leading zeros, so the length is always twice the size:
// byte 0x0A becomes "0a".
std::string Hex(const unsigned char* data, std::size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(size * 2, '0');
    for (std::size_t i = 0; i < size; ++i) {
        text[2 * i] = digits[data[i] >> 4];
        text[2 * i + 1] = digits[data[i] & 15];
    }
    return text;
}
}  // namespace

std::string RandomHex(std::size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    std::size_t filled = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
    // resumes after what is already filled.
    while (filled < bytes) {
        const ssize_t got = getrandom(buffer.data() + filled, bytes - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("the OS random source cannot be read");
        }
        filled += static_cast<std::size_t>(got);
    }
    return Hex(buffer.data(), bytes);
}

std::string Sha256Hex(std::string_view text) {
    // Fetched once and a context kept per thread: OpenSSL 3 looks an algorithm up under a
    // process-wide read lock on every implicit fetch, which every request paid for its token.
    static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    thread_local const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(
        EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // A failed fetch stays null in the static, so every later call throws too. EVP_DigestInit_ex
    // restarts the reused context, dropping state from the previous text.
    if (!sha256 || !context || !EVP_DigestInit_ex(context.get(), sha256, nullptr) ||
        !EVP_DigestUpdate(context.get(), text.data(), text.size()) ||
        !EVP_DigestFinal_ex(context.get(), digest, &size))
        throw std::runtime_error("SHA-256 failed");
    return Hex(digest, size);
}

}  // namespace qw::services
