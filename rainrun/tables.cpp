// Paths of the basin folder's files, refused rather than cut when too long.
#include "tables.hpp"

#include <string>

namespace rainrun {

std::string composed_path(const RunNames& names, std::string_view name) {
    std::string path = "temp/";
    path += names.folder.view().substr(0, static_cast<std::size_t>(names.folder_length));
    path += '/';
    path += rt::trim_right(name);
    return path;
}

std::string basin_path(const RunNames& names, std::string_view name) {
    const std::string path = composed_path(names, name);
    // A cut path would name a file the operator never asked for.
    if (path.size() > static_cast<std::size_t>(kPathField))
        rt::stop_with_message("path \"" + path + "\" is longer than " + std::to_string(kPathField) +
                              " characters (basin folder \"" + std::string(names.folder.trimmed()) +
                              "\", file \"" + std::string(rt::trim_right(name)) + "\")");
    return path;
}

}  // namespace rainrun
