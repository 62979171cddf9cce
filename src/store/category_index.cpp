/*
 * Maps a library's category names to their files, filled once from the checked category list.
 * NewFile then hands out unused file numbers and records them, so names created during a run are
 * found too.
 */
#include "category_index.h"

#include "data_folder.h"

namespace quillet {

CategoryIndex::CategoryIndex(const std::filesystem::path& dataFolder, int library, StoreError* listError)
    : m_dataFolder(dataFolder), m_library(library) {
    for (const CategoryInfo& info : ReadCategoryList(dataFolder, library, HeaderCheck::Check, listError)) {
        if (!info.error) {
            // emplace keeps the first file listed for a repeated name.
            m_files.emplace(info.name, info.file);
        }
    }
}

const std::filesystem::path* CategoryIndex::Find(const std::string& name) const {
    const auto found = m_files.find(name);
    return found == m_files.end() ? nullptr : &found->second;
}

std::filesystem::path CategoryIndex::NewFile(const std::string& name) {
    for (;; ++m_nextNumber) {
        std::filesystem::path candidate = CategoryFilePath(m_dataFolder, m_library, m_nextNumber);
        std::error_code error;
        // m_planned holds numbers handed out but not yet written; symlink_status counts even a
        // dangling link as taken.
        if (!m_planned.contains(candidate) &&
            !std::filesystem::exists(std::filesystem::symlink_status(candidate, error))) {
            ++m_nextNumber;
            m_planned.insert(candidate);
            m_files.emplace(name, candidate);
            return candidate;
        }
    }
}

}  // namespace quillet
