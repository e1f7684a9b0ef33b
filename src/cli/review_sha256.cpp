/*
 * Wraps one OpenSSL EVP digest context for SHA-256. The constructor allocates and initialises it,
 * Update feeds bytes, HexDigest finalises and formats the result, and the destructor frees the
 * context. Every failing EVP call becomes a std::runtime_error through Check.
 */
#include "cli/review_sha256.h"

#include <openssl/evp.h>

#include <new>
#include <stdexcept>

namespace somatrix::cli {

namespace {
void Check(int ok, const char* what) {
    if (ok != 1) {
        throw std::runtime_error(std::string("SHA-256: ") + what + " failed");
    }
}
}  // namespace

CSha256::CSha256() : m_pContext(EVP_MD_CTX_new()) {
    if (m_pContext == nullptr) {
        throw std::bad_alloc();
    }
    Check(EVP_DigestInit_ex(m_pContext, EVP_sha256(), nullptr), "init");
}

CSha256::~CSha256() {
    EVP_MD_CTX_free(m_pContext);
}

void CSha256::Update(const uint8_t* data, size_t size) {
    Check(EVP_DigestUpdate(m_pContext, data, size), "update");
}

std::string CSha256::HexDigest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    Check(EVP_DigestFinal_ex(m_pContext, digest, &length), "final");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * size_t{length});
    for (unsigned int i = 0; i < length; ++i) {
        // High nibble first, so byte 0x3c becomes "3c".
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0xF];
    }
    return hex;
}

}  // namespace somatrix::cli
