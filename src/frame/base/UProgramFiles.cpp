/*
 * Finds the program's files from the path of the running executable, which Linux gives as the link
 * /proc/self/exe. Each lookup builds two candidate paths from that folder and lets
 * BuildOrInstalled choose.
 */
#include "frame/base/UProgramFiles.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Exists(const std::string &path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// The build folder's place when it exists, else the installed layout's place.
std::string BuildOrInstalled(const std::string &besideProgram, const std::string &installed)
{
    // When neither place exists the build folder's path is returned, so the caller's error names
    // that one.
    return Exists(besideProgram) || !Exists(installed) ? besideProgram : installed;
}

} // namespace

std::string ProgramFolder()
{
    char path[PATH_MAX];
    // readlink adds no terminating zero, so the string below is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    const std::string file(path, static_cast<size_t>(length));
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

std::string ProgramModulePath(const std::string &fileName, const std::string &folder)
{
    return BuildOrInstalled(folder + '/' + fileName, folder + "/../lib/rondelo/" + fileName);
}

std::string ProgramHelpFolder(const std::string &folder)
{
    return BuildOrInstalled(folder + "/help", folder + "/../share/rondelo/help");
}
