#pragma once
// A station's results on their way to the broker, kept on disk until the broker has
// acknowledged them: one file per result, written under a temporary name and renamed into
// place, so that a crash leaves either the whole result or none of it. Files are named by a
// growing sequence number, which is the order they are sent in, after a restart of the program
// or of the broker as well. Framework-free; not thread-safe (the publisher guards it).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace somatrix {

struct COutboxEntry {
    std::string m_strName;  // the file's name in the folder, "000000000042.json"
    std::string m_strPayload;
};

class CResultOutbox {
public:
    explicit CResultOutbox(std::filesystem::path folder);

    const std::filesystem::path& Folder() const { return m_folder; }
    // Writes `payload` as the newest entry; false with `error` when the disk refused it.
    bool Add(const std::string& payload, std::string& error, std::string* name = nullptr);
    // Every entry still waiting, oldest first. Files that are not ours are left alone.
    std::vector<COutboxEntry> Pending() const;
    // After the broker's acknowledgement.
    bool Remove(const std::string& name);

private:
    std::filesystem::path m_folder;
};

// The folder a station's results wait in by default: under the user's state folder
// ($XDG_STATE_HOME or ~/.local/state, %LOCALAPPDATA% on Windows), one per class and station.
std::filesystem::path DefaultOutboxFolder(const std::string& classCode, const std::string& station);

}  // namespace somatrix
