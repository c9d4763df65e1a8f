// What the DOS-style lookup of dos_files.cpp asks of a POSIX file system: lstat and dirent.
#include <dirent.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

// Declared in dos_files.cpp.
bool dos_entry_exists(const std::string& path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

bool for_each_dos_entry(
    std::string_view directory, const std::function<void(std::string_view)>& each)
{
    const std::string opened = directory.empty() ? std::string(".") : std::string(directory);
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(opened.c_str()), closedir);
    if (!folder)
        return false;
    while (const dirent* entry = readdir(folder.get()))
        each(entry->d_name);
    return true;
}
