#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <unordered_map>

#include "store_error.h"

namespace quillet {

// A library's categories by name, the first file in file order for each: built once, and joined by the
// categories a run creates, so that a run over many categories looks each name up at no cost.
class CategoryIndex final {
public:
    // A file that cannot be opened or is no category file is passed over, as if it were not there; a folder
    // that cannot be listed is `listError`.
    CategoryIndex(const std::filesystem::path& dataFolder, int library, StoreError* listError = nullptr);

    const std::filesystem::path* Find(const std::string& name) const;

    // The first free number, going on from the last one taken: numbers are never reused within a run. The name
    // is found there from now on.
    std::filesystem::path NewFile(const std::string& name);

private:
    std::filesystem::path m_dataFolder;
    int m_library;
    std::unordered_map<std::string, std::filesystem::path> m_files;
    std::set<std::filesystem::path> m_planned;
    int m_nextNumber = 1;
};

}  // namespace quillet
