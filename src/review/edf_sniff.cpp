/*
 * Reads up to eight bytes from the start of the file and compares them with the EDF and BDF
 * signatures; a file that cannot be opened, is shorter, or starts otherwise falls back to a
 * case-insensitive check of the name's last four characters.
 */
#include "review/edf_sniff.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

namespace somatrix {

bool IsEdfOrBdfFile(const std::string& path) {
    char head[8] = {};
    size_t got = 0;
    {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"),
                                                          &std::fclose);
        if (f) {
            got = std::fread(head, 1, sizeof head, f.get());
        }
    }
    static constexpr char kEdf[] = "0       ";
    // Two literals, so that the B is not read as one more hex digit of the escape.
    static constexpr char kBdf[] =
        "\xFF"
        "BIOSEMI";
    if (got == sizeof head &&
        (std::memcmp(head, kEdf, 8) == 0 || std::memcmp(head, kBdf, 8) == 0)) {
        return true;
    }
    if (path.size() < 4) {
        return false;
    }
    std::string ext = path.substr(path.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".edf" || ext == ".bdf";
}

}  // namespace somatrix
