/*
 * Holds one constant table with a row for each command that has texts, a toolbar sign, a shortcut
 * or an enabling rule, and the two functions that hand it out. Rows use designated initializers,
 * so any field a row leaves out takes the default declared in CommandRow: no rule, no picture, the
 * View group, not checkable. Commands returns the whole table in ascending id order. FindCommand
 * relies on that order for its binary search, and the static_assert below the table turns an
 * out-of-order row into a build error. Without that check, lookups for some ids would quietly
 * return nullptr.
 */
#include "commands.h"

#include <algorithm>
#include <iterator>

namespace quillet {
namespace {

using enum CommandId;
using enum GlyphGroup;
// The two using enums above put the CommandId and GlyphGroup names into one scope. The rows
// compile only while no enumerator name appears in both enums; a CommandId called Card would make
// every .group = Card ambiguous. The rule values are named here as k constants instead. Plain gets
// no constant because it is the default and rows that want it leave .rule out.
constexpr CommandRule kBar = CommandRule::Bar;
constexpr CommandRule kWeb = CommandRule::Web;
constexpr CommandRule kAlways = CommandRule::Always;

// Sorted by id. A new command is one row here and one handler where it is carried out.
constexpr CommandRow kCommands[] = {
    {.id = TipOfTheDay, .flyBy = "Displays a Tip of the Day.", .toolTip = "Displays a Tip of the Day.",
     .menuText = "每日一帖 (&T)..."},
    {.id = CreateCategory, .flyBy = "创建新类别", .toolTip = "创建新类别", .menuText = "创建新类别   (&N)",
     .glyph = "新", .group = Category, .rule = kBar},
    {.id = NewCard, .flyBy = "创建新卡片", .toolTip = "创建新卡片", .menuText = "创建新卡片   (&N)", .glyph = "卡",
     .group = Card, .rule = kAlways},
    {.id = DeleteCategory, .flyBy = "删除当前类别", .toolTip = "删除当前类别", .menuText = "删除当前类别 (&D)",
     .glyph = "删", .group = Category, .rule = kBar},
    {.id = DeleteCard, .flyBy = "删除当前卡片", .toolTip = "删除当前卡片", .menuText = "删除当前卡片 (&D)",
     .glyph = "✕", .group = Card, .rule = kAlways},
    {.id = ToggleDataBar, .flyBy = "隐藏/显示资料栏", .toolTip = "隐藏/显示资料栏",
     .menuText = "隐藏/显示资料栏  (&T)", .glyph = "栏", .group = View, .checkable = true},
    {.id = ReadingMode, .flyBy = "切换到阅读模式", .toolTip = "切换到阅读模式", .menuText = "切换到阅读模式   (&R)",
     .glyph = "阅", .group = Mode, .carriedOutAbove = true},
    {.id = RenameCategory, .flyBy = "修改类别名称", .toolTip = "修改类别名称", .menuText = "修改类别名称 (&C)",
     .glyph = "改", .group = Category, .rule = kBar},
    {.id = RenameCard, .flyBy = "修改卡片名称", .toolTip = "修改卡片名称", .menuText = "修改卡片名称 (&C)",
     .glyph = "名", .group = Card, .rule = kAlways},
    {.id = AlwaysOnTop, .flyBy = "总在所有窗口前面", .toolTip = "总在所有窗口前面",
     .menuText = "总在所有窗口前面 (&Z)", .checkable = true},
    {.id = StartOptions, .flyBy = "设置启动参数", .toolTip = "设置启动参数", .menuText = "启动选项    (&Q)"},
    {.id = ImportBackup, .flyBy = "将备份文件导入", .toolTip = "将备份文件导入", .menuText = "资料导入    (&I)",
     .carriedOutAbove = true},
    {.id = ExportBackup, .flyBy = "备份所有资料到文件中", .toolTip = "备份所有资料到文件中",
     .menuText = "资料导出    (&O)", .carriedOutAbove = true},
    {.id = OrderCards, .flyBy = "卡片顺序整理", .toolTip = "卡片顺序整理", .menuText = "卡片顺序整理 (&R)",
     .rule = kBar, .carriedOutAbove = true},
    {.id = NextCard, .flyBy = "下一个资料卡片", .toolTip = "下一个资料卡片", .glyph = "▶", .group = Card,
     .shortcut = "Ctrl+PgDown", .rule = kAlways},
    {.id = PreviousCard, .flyBy = "上一个资料卡片", .toolTip = "上一个资料卡片", .glyph = "◀", .group = Card,
     .shortcut = "Ctrl+PgUp", .rule = kAlways},
    {.id = SaveCard, .flyBy = "保存当前卡片", .toolTip = "保存当前卡片", .menuText = "保存当前卡片 (&S)\tCtrl+S",
     .glyph = "存", .group = Card, .rule = kAlways},
    {.id = Statistics, .flyBy = "资料统计 ", .toolTip = "资料统计 ", .menuText = "资料统计    (&F)", .glyph = "计",
     .group = View, .carriedOutAbove = true},
    {.id = SelectAll, .flyBy = "全选", .toolTip = "全选", .menuText = "全选(&A)", .glyph = "全", .group = Edit},
    {.id = HideToTray, .flyBy = "隐藏到系统区", .toolTip = "隐藏到系统区", .menuText = "隐藏到系统区     (&H)",
     .glyph = "隐", .group = Mode, .carriedOutAbove = true},
    {.id = TrayEntryMode, .flyBy = "进入录入模式", .toolTip = "进入录入模式", .carriedOutAbove = true},
    {.id = TrayReadingMode, .flyBy = "进入阅读模式", .toolTip = "进入阅读模式", .carriedOutAbove = true},
    {.id = LeaveForEntryMode, .flyBy = "切换到录入模式", .toolTip = "切换到录入模式", .glyph = "录", .group = Mode,
     .carriedOutAbove = true},
    {.id = LeaveForTray, .flyBy = "隐藏到系统区", .toolTip = "隐藏到系统区", .glyph = "隐", .group = Mode,
     .carriedOutAbove = true},
    {.id = LeaveAndExit, .flyBy = "退出系统", .toolTip = "退出系统", .glyph = "退", .group = Mode,
     .carriedOutAbove = true},
    {.id = ReadingStartOptions, .flyBy = "启动参数设置", .toolTip = "启动参数设置", .glyph = "参", .group = View,
     .carriedOutAbove = true},
    {.id = ViewCard, .flyBy = "查看卡片内容", .toolTip = "查看卡片内容", .glyph = "看", .group = Card,
     .shortcut = "F3", .carriedOutAbove = true, .checkable = true},
    {.id = ReadingPreviousCard, .flyBy = "上一张卡片", .toolTip = "上一张卡片", .glyph = "◀", .group = Card,
     .carriedOutAbove = true},
    {.id = ReadingNextCard, .flyBy = "下一张卡片", .toolTip = "下一张卡片", .glyph = "▶", .group = Card,
     .carriedOutAbove = true},
    {.id = SaveCardAsText, .flyBy = "卡片另存为 ", .toolTip = "将卡片导出文本文件", .menuText = "卡片另存为   (&A)",
     .rule = kAlways},
    {.id = VisitSite, .flyBy = "访问这个站点", .toolTip = "访问这个站点"},
    {.id = HomePage, .flyBy = "上网寻找最新资料包", .toolTip = "上网寻找最新资料包"},
    {.id = MailAuthor, .flyBy = "给作者发送电子邮件", .toolTip = "给作者发送电子邮件",
     .menuText = "给作者发送反馈信息"},
    {.id = Help, .flyBy = "帮助主题", .toolTip = "帮助主题", .menuText = "帮助主题    (&H)"},
    {.id = DeleteAllCards, .flyBy = "删除当前所有卡片", .toolTip = "删除当前所有卡片", .rule = kBar},
    {.id = DeleteAllCategories, .flyBy = "删除所有类别", .toolTip = "删除所有类别", .menuText = "删除所有类别 (&A)",
     .rule = kBar},
    {.id = Organize, .flyBy = "资料整理", .toolTip = "资料整理", .menuText = "资料整理    (&S)",
     .carriedOutAbove = true},
    {.id = OrderCategories, .flyBy = "类别顺序整理", .toolTip = "类别顺序整理", .menuText = "类别顺序整理 (&S)",
     .rule = kBar, .carriedOutAbove = true},
    {.id = ExportFavorites, .flyBy = "导出站点到IE收藏夹", .toolTip = "导出站点到IE收藏夹",
     .menuText = "导出站点到IE收藏夹   (&E)", .rule = kWeb, .carriedOutAbove = true},
    {.id = ImportFavorites, .flyBy = "从IE收藏夹中导入站点", .toolTip = "从IE收藏夹中导入站点",
     .menuText = "从IE收藏夹中导入站点 (&I)", .rule = kWeb, .carriedOutAbove = true},
    {.id = UndoDelete, .flyBy = "把最近一次删除的卡片或类别从回收站放回原处", .toolTip = "撤销删除",
     .menuText = "撤销删除     (&U)\tCtrl+Z"},
    {.id = RecycleBin, .flyBy = "查看删除的卡片和类别，把它们放回原处", .toolTip = "回收站",
     .menuText = "回收站      (&B)", .carriedOutAbove = true},
    {.id = FileNew, .flyBy = "建立新文档", .toolTip = "新建", .shortcut = "Ctrl+N"},
    {.id = FileOpen, .flyBy = "打开一个现有文档", .toolTip = "打开", .shortcut = "Ctrl+O"},
    {.id = FileSave, .flyBy = "保存活动文档", .toolTip = "保存", .shortcut = "Ctrl+S"},
    {.id = PrintSetup, .flyBy = "改变打印机和打印选项", .toolTip = "打印设置", .menuText = "打印设置(&R)..."},
    {.id = Print, .flyBy = "打印活动文档", .toolTip = "打印", .menuText = "打印(&P)...\tCtrl+P", .glyph = "印",
     .group = View, .shortcut = "Ctrl+P"},
    {.id = PrintPreview, .flyBy = "显示整页", .toolTip = "打印预览", .menuText = "打印预览(&V)"},
    {.id = Copy, .flyBy = "复制选定内容并将其放到剪贴板上", .toolTip = "复制", .menuText = "复制(&C)\tCtrl+C",
     .glyph = "复", .group = Edit},
    {.id = Cut, .flyBy = "剪切选定内容并将其放到剪贴板上", .toolTip = "剪切", .menuText = "剪切(&T)\tCtrl+X",
     .glyph = "剪", .group = Edit},
    {.id = Paste, .flyBy = "插入剪贴板内容", .toolTip = "粘贴", .menuText = "粘贴(&P)\tCtrl+V", .glyph = "贴",
     .group = Edit},
    {.id = Undo, .flyBy = "撤消最后一步操作", .toolTip = "撤消", .menuText = "撤消(&U)\tCtrl+Z", .glyph = "↶",
     .group = Edit},
    {.id = About, .flyBy = "显示程序信息，版本号和版权", .toolTip = "关于", .menuText = "关于 Quillet(&A)...",
     .glyph = "?", .group = View},
    {.id = Exit, .flyBy = "退出应用程序；提示保存文档", .toolTip = "退出", .menuText = "退出(&X)", .glyph = "退",
     .group = Mode},
};

// Looked up by a binary search.
static_assert(std::is_sorted(std::begin(kCommands), std::end(kCommands),
                             [](const CommandRow& a, const CommandRow& b) { return a.id < b.id; }));

}  // namespace

// The span covers the full array, in the same ascending id order the static_assert enforces. The
// array has static storage, so the span and every row it views stay valid for the whole run.
// Callers can hold the span or pointers to its rows without copying.
std::span<const CommandRow> Commands() { return kCommands; }

// Not every CommandId has a row. None, ExportCategory, CardHistory, FindCards, FindNext and
// FindPrevious are absent from kCommands, so this returns nullptr for each of them. Any caller
// must test the result before using it.
const CommandRow* FindCommand(CommandId id) {
    // lower_bound gives the first row whose id is not below the key, comparing a row with a bare
    // CommandId. For example, ExportCategory (32862) falls between RecycleBin (32861) and FileNew
    // (57600), so found points at FileNew.
    const auto found = std::lower_bound(std::begin(kCommands), std::end(kCommands), id,
                                        [](const CommandRow& row, CommandId key) { return row.id < key; });
    // Two cases give nullptr: an id above Exit (57665), which leaves found at the end, and a row
    // whose id differs from the key, as in the ExportCategory example. Only an exact match returns
    // a row.
    return found != std::end(kCommands) && found->id == id ? found : nullptr;
}

}  // namespace quillet
