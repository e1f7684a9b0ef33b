#pragma once
// SHA-256 of a byte run, as lowercase hexadecimal; `review info` fingerprints samples with it so
// that scripts can compare recordings without a hashing library. The hashing is OpenSSL's
// (libcrypto's EVP interface), which uses the processor's SHA instructions where it has them.
#include <cstddef>
#include <cstdint>
#include <string>

struct evp_md_ctx_st;

namespace somatrix::cli {

class CSha256 {
public:
    CSha256();
    ~CSha256();
    CSha256(const CSha256&) = delete;
    CSha256& operator=(const CSha256&) = delete;

    void Update(const uint8_t* data, size_t size);
    // Ends the hash; the object is not to be updated afterwards.
    std::string HexDigest();

private:
    evp_md_ctx_st* m_pContext;
};

}  // namespace somatrix::cli
