/*
 * Gives a fuzz input its own folder under the system's temporary directory, deleted with its
 * contents on destruction.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

// A private folder for one fuzz input, removed afterwards.
struct TFuzzDir {
    std::filesystem::path Path;
    TFuzzDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quarlin-fuzz-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the pattern must be a writable string.
        Path = mkdtemp(pattern.data());
    }
    ~TFuzzDir() {
        // With an error code, failed removal doesn't throw from the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    std::string Write(const std::string& name, std::string_view bytes) const {
        const std::string path = (Path / name).string();
        std::ofstream(path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
};
