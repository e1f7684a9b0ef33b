// The fingerprint of `review info`: published SHA-256 digests, whole or fed in pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "cli/review_sha256.h"

namespace somatrix::cli {
namespace {

// Feeds the bytes to Update in chunks of `piece`, with the last chunk shorter. For an empty string
// the loop never runs, so the digest covers no input at all.
std::string Digest(const std::string& bytes, size_t piece) {
    CSha256 hash;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t done = 0; done < bytes.size(); done += piece) {
        hash.Update(data + done, std::min(piece, bytes.size() - done));
    }
    return hash.HexDigest();
}

TEST(Sha256Test, KnownDigests) {
    // FIPS 180-2's examples.
    EXPECT_EQ(Digest("", 1), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Digest("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    // The message is 56 bytes, so its padding spills into a second block; pieces of 1, 7 and 64
    // cut it at different points.
    for (size_t piece : {size_t{1}, size_t{7}, size_t{64}}) {
        EXPECT_EQ(Digest(twoBlocks, piece),
                  "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    }
    // 4093 is no multiple of 64, so block edges fall inside pieces: 244 full pieces, then 1308
    // bytes.
    EXPECT_EQ(Digest(std::string(1000000, 'a'), 4093),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
}  // namespace somatrix::cli
