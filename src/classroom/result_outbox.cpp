/*
 * Keeps results in a folder as files named by a twelve-digit sequence number plus ".json". Add
 * takes one past the highest number present, writes a hidden temporary file and makes it durable.
 * Only then does Add rename it in, so Pending never reads a half-written entry. Pending returns
 * the readable entries in ascending order, and Remove deletes one by name. Files whose names do
 * not match, the temporary ones included, are ignored by all three.
 */
#include "classroom/result_outbox.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace somatrix {

namespace {

namespace fs = std::filesystem;

constexpr size_t kDigits = 12;
constexpr char kSuffix[] = ".json";
constexpr char kTemporaryPrefix[] = ".writing-";

// The sequence number of one of our entries' names; nullopt for any other file.
std::optional<uint64_t> SequenceOf(const std::string& name) {
    // A valid name is exactly 12 digits plus ".json", 17 characters. For example,
    // "000000000042.json" gives 42.
    if (name.size() != kDigits + sizeof kSuffix - 1 || name.substr(kDigits) != kSuffix) {
        return std::nullopt;
    }
    uint64_t n = 0;
    for (size_t i = 0; i < kDigits; ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return std::nullopt;
        }
        n = n * 10 + static_cast<uint64_t>(name[i] - '0');
    }
    return n;
}

std::string NameOf(uint64_t sequence) {
    char name[32];
    // Zero-padding to twelve digits makes NameOf(42) "000000000042.json", the form SequenceOf
    // accepts.
    std::snprintf(name, sizeof name, "%012llu%s", static_cast<unsigned long long>(sequence),
                  kSuffix);
    return name;
}

// Writes the whole of `data` to `path` and has it reach the disk before returning.
bool WriteDurably(const fs::path& path, const std::string& data, std::string& error) {
#ifndef _WIN32
    // The file is readable by its owner only. O_TRUNC clears a temporary file left by an earlier
    // failed Add.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + path.string();
        return false;
    }
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        // A zero return is treated as failure like an error, so the loop cannot spin without
        // progress.
        if (n <= 0) {
            ::close(fd);
            error = "cannot write " + path.string();
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // fsync comes before the rename in Add, so the entry's bytes are on disk before its name
    // appears.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced) {
        error = "cannot write " + path.string();
    }
    return synced;
#else
    // Here durability rests on flush alone; no disk sync is requested.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(data.data(), static_cast<std::streamsize>(data.size()));
    file.flush();
    if (!file) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
#endif
}

}  // namespace

CResultOutbox::CResultOutbox(fs::path folder) : m_folder(std::move(folder)) {}

bool CResultOutbox::Add(const std::string& payload, std::string& error, std::string* name) {
    std::error_code ec;
    fs::create_directories(m_folder, ec);
    if (ec) {
        error = "cannot create " + m_folder.string() + ": " + ec.message();
        return false;
    }
    uint64_t last = 0;
    // An unreadable folder yields no entries, so numbering starts at 1.
    for (const fs::directory_entry& e : fs::directory_iterator(m_folder, ec)) {
        if (const auto n = SequenceOf(e.path().filename().string())) {
            last = std::max(last, *n);
        }
    }
    // With entries 1 and 7 present the next is 8; lower free numbers are never reused.
    const std::string entry = NameOf(last + 1);
    const fs::path temporary = m_folder / (kTemporaryPrefix + entry);
    if (!WriteDurably(temporary, payload, error)) {
        // A failed write leaves no temporary file behind.
        fs::remove(temporary, ec);
        return false;
    }
    fs::rename(temporary, m_folder / entry, ec);
    if (ec) {
        error = "cannot rename " + temporary.string() + ": " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
#ifndef _WIN32
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
#endif
    // `name` may be null when the caller does not need the entry's name.
    if (name != nullptr) {
        *name = entry;
    }
    return true;
}

std::vector<COutboxEntry> CResultOutbox::Pending() const {
    std::vector<std::pair<uint64_t, std::string>> names;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(m_folder, ec)) {
        const std::string name = e.path().filename().string();
        if (const auto n = SequenceOf(name)) {
            names.emplace_back(*n, name);
        }
    }
    // The pairs sort by number first, giving the order of Add.
    std::sort(names.begin(), names.end());
    std::vector<COutboxEntry> out;
    for (const auto& [n, name] : names) {
        std::ifstream file(m_folder / name, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        // An entry that cannot be read is skipped but stays in the folder.
        if (file) {
            out.push_back({name, text.str()});
        }
    }
    return out;
}

bool CResultOutbox::Remove(const std::string& name) {
    // Only names of entries are accepted, so Remove never deletes another file or a path with
    // folders.
    if (!SequenceOf(name)) {
        return false;
    }
    std::error_code ec;
    // False also when the file was already gone.
    return fs::remove(m_folder / name, ec);
}

// The base is LOCALAPPDATA on Windows. Elsewhere it is an absolute XDG_STATE_HOME, else
// HOME/.local/state, else the temporary folder. Below it go class-outbox, the class code and the
// station. The codes' bytes are taken as UTF-8, so non-ASCII names map to the same folder on each
// platform.
fs::path DefaultOutboxFolder(const std::string& classCode, const std::string& station) {
    fs::path base;
#ifdef _WIN32
    if (const char* local = std::getenv("LOCALAPPDATA")) {
        base = fs::path(local) / "Somatrix";
    }
#else
    // A relative XDG_STATE_HOME is ignored, as is an empty one.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state == '/') {
        base = fs::path(state) / "somatrix";
    } else if (const char* home = std::getenv("HOME")) {
        base = fs::path(home) / ".local" / "state" / "somatrix";
    }
#endif
    if (base.empty()) {
        base = fs::temp_directory_path() / "somatrix";
    }
    return base / "class-outbox" / fs::path(std::u8string(classCode.begin(), classCode.end())) /
           fs::path(std::u8string(station.begin(), station.end()));
}

}  // namespace somatrix
