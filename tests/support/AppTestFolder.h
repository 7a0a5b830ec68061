/*
 * Makes a unique directory under the system temp path when constructed and deletes it with all its
 * contents when destroyed. Copying is disabled so only one object ever removes the folder. file
 * joins a name onto the folder path, and write stores bytes there, replacing any earlier content.
 */
#pragma once
// A fresh temporary folder for one test of the application core, removed with everything in it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace Tavo::Kestrom::Testing {

class AppTestFolder {
public:
    AppTestFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrom-app-XXXXXX").string();
        // mkdtemp rewrites the trailing XXXXXX in place, so pattern must be a writable buffer; on
        // failure no folder exists and construction throws.
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp");
        _path = pattern;
    }
    ~AppTestFolder()
    {
        std::error_code ignored;
        // Restores owner permissions first so remove_all can enter folders a test made unreadable;
        // errors are ignored so the destructor never throws.
        std::filesystem::permissions(_path, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(_path, ignored);
    }
    AppTestFolder(const AppTestFolder&) = delete;
    AppTestFolder& operator=(const AppTestFolder&) = delete;

    const std::string& path() const { return _path; }
    std::string file(const std::string& name) const { return _path + "/" + name; }

    std::string write(const std::string& name, const std::string& bytes) const
    {
        const std::string target = file(name);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out << bytes;
        return target;
    }

    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string _path;
};

} // namespace Tavo::Kestrom::Testing
