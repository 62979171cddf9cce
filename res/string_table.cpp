/*
 * Finds a string by id with a linear search over a three-entry table. Any id not in the table
 * gives an empty view, so callers must treat empty as not found.
 */
#include "string_table.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "resource_ids.h"

namespace quillet::res {
namespace {

constexpr std::pair<int, std::string_view> kStrings[] = {
    {kStrDidYouKnow, "你知道吗？..."},
    {kStrNoTipsFile, "找不到每日提示文件 Quillet.tip，请重新安装青榆资料夹。"},
    {kStrTipsFileTrouble, "Trouble reading the tips file"},
};

}  // namespace

std::string_view LoadString(int id) {
    const auto found =
        std::find_if(std::begin(kStrings), std::end(kStrings), [id](const auto& entry) { return entry.first == id; });
    return found != std::end(kStrings) ? found->second : std::string_view();
}

}  // namespace quillet::res
