/*
 * Tests CTrayIcon and ProgramModes against fakes, with no real desktop involved. FakeArea writes
 * each add, delete and modify call as text, with its flags or icon, and FakeOwner writes what the
 * icon asked its owner to do. Both lists are compared with the exact expected sequence.
 * ProgramModes drives the icon and a FakeWindows, so the mode tests check both the icon's Hidden()
 * state and the frame actions in order.
 */
#include "tray/tray_icon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/menus.h"
#include "res/resource_ids.h"
#include "tray/program_modes.h"

namespace quillet {
namespace {

struct FakeArea final : StatusArea {
    bool Available() const override { return available; }
    // Returns acceptsAdd, so a test can make the status area refuse the icon.
    bool Add(const TrayIconData& data) override {
        calls.push_back("add " + std::to_string(data.flags));
        last = data;
        return acceptsAdd;
    }
    bool Delete(const TrayIconData& data) override {
        calls.push_back("delete " + std::to_string(data.flags));
        return true;
    }
    bool Modify(const TrayIconData& data) override {
        calls.push_back("modify " + data.icon);
        return true;
    }
    bool available = true;
    bool acceptsAdd = true;
    TrayIconData last;
    std::vector<std::string> calls;
};

struct FakeOwner final : TrayOwner {
    bool IsLive() const override { return live; }
    // Hands over the tray menu only for the tray icon's own id, and only while hasMenu is set.
    const res::Menu* LoadMenu(int id) const override {
        return hasMenu && id == res::kTrayIconId ? &res::TrayMenu() : nullptr;
    }
    void BringToForeground() override { done.push_back("foreground"); }
    void TrackPopupMenu(const res::Menu& menu) override { done.push_back("menu " + std::string(menu.title)); }
    void RunCommand(CommandId id) override { done.push_back(Ran(id)); }
    static std::string Ran(CommandId id) { return "command " + std::to_string(static_cast<int>(id)); }
    bool live = true;
    bool hasMenu = true;
    std::vector<std::string> done;
};

struct TrayIconTest : testing::Test {
    // Create and SetIcon both have to succeed. The recorded calls are then cleared, so each test
    // sees only the area calls it made itself.
    void SetUp() override {
        ASSERT_TRUE(icon.Create(&owner, "青榆资料夹－隐藏模式", "", res::kTrayIconId));
        ASSERT_TRUE(icon.SetIcon(":/images/quillet.svg"));
        area.calls.clear();
    }
    FakeArea area;
    FakeOwner owner;
    CTrayIcon icon{area};
};

// Every message for our icon returns 1, even when it does nothing. Only the lists of actions tell
// the cases apart.
TEST_F(TrayIconTest, mouseMessages_onlyRightReleaseAndDoubleClickAct) {
    const struct {
        TrayMouse mouse;
        bool clickActsAsDoubleClick;
        std::vector<std::string> done;
    } cases[] = {
        {TrayMouse::RightRelease, false, {"foreground", "menu SYS"}},
        {TrayMouse::LeftDoubleClick, false, {"foreground", FakeOwner::Ran(CommandId::TrayEntryMode)}},
        {TrayMouse::LeftRelease, false, {}},
        {TrayMouse::LeftPress, false, {}},
        {TrayMouse::RightPress, false, {}},
        {TrayMouse::Move, false, {}},
        {TrayMouse::MiddleRelease, false, {}},
        // A StatusNotifierItem host reports the double click as a single click.
        {TrayMouse::LeftRelease, true, {"foreground", FakeOwner::Ran(CommandId::TrayEntryMode)}},
        {TrayMouse::RightRelease, true, {"foreground", "menu SYS"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mouse));
        owner.done.clear();
        icon.SetClickActsAsDoubleClick(c.clickActsAsDoubleClick);
        // The flag is set again on every row, because the icon is shared by all of them.
        EXPECT_EQ(icon.OnTrayNotification(res::kTrayIconId, c.mouse), 1);
        EXPECT_EQ(owner.done, c.done);
    }
}

// Returning 0 means the message was not handled. A missing menu refuses the double click as well
// as the right click, and in neither case does the owner get any call.
TEST_F(TrayIconTest, anotherIconsMessage_orAMissingMenu_isNotHandled) {
    EXPECT_EQ(icon.OnTrayNotification(res::kTrayIconId + 1, TrayMouse::RightRelease), 0);
    EXPECT_EQ(icon.OnTrayNotification(res::kTrayIconId + 1, TrayMouse::LeftDoubleClick), 0);
    owner.hasMenu = false;
    EXPECT_EQ(icon.OnTrayNotification(res::kTrayIconId, TrayMouse::RightRelease), 0);
    EXPECT_EQ(icon.OnTrayNotification(res::kTrayIconId, TrayMouse::LeftDoubleClick), 0);
    EXPECT_TRUE(owner.done.empty());
}

TEST_F(TrayIconTest, hideTwiceDeletesOnce_andShowWhileShownDoesNothing) {
    // After Create the icon is already shown, so ShowIcon reports false and changes nothing.
    EXPECT_FALSE(icon.ShowIcon());
    icon.HideIcon();
    icon.HideIcon();
    EXPECT_TRUE(icon.Hidden());
    EXPECT_TRUE(icon.ShowIcon());
    EXPECT_FALSE(icon.ShowIcon());
    // Only the first hide reaches the area, with flags 2. The show that follows adds the icon
    // again with flags 7.
    EXPECT_EQ(area.calls, (std::vector<std::string>{"delete 2", "add 7"}));
    icon.RemoveIcon();
    icon.RemoveIcon();
    EXPECT_FALSE(icon.Enabled());
    // RemoveIcon sends one delete with flags 0 and then disables the icon. The second RemoveIcon
    // sends nothing, so three calls are made in all.
    EXPECT_EQ(area.calls.back(), "delete 0");
    EXPECT_EQ(area.calls.size(), 3u);
}

TEST(TrayIconCreate, failsWithoutALiveOwner_andThenEveryCallIsANoOp) {
    FakeArea area;
    FakeOwner owner;
    CTrayIcon icon(area);
    EXPECT_FALSE(icon.SetIcon("x")) << "set-icon before creation";
    EXPECT_FALSE(icon.Create(nullptr, "tip", "", res::kTrayIconId));
    owner.live = false;
    // An owner that isn't live is refused the same way as no owner. After that every call is
    // skipped, so the area records nothing.
    EXPECT_FALSE(icon.Create(&owner, "tip", "", res::kTrayIconId));
    EXPECT_FALSE(icon.SetIcon("x"));
    icon.HideIcon();
    EXPECT_FALSE(icon.ShowIcon());
    icon.RemoveIcon();
    EXPECT_TRUE(area.calls.empty());

    owner.live = true;
    area.acceptsAdd = false;
    // The owner is live now, but the status area refuses the add, so Create still fails and the
    // icon stays unusable.
    EXPECT_FALSE(icon.Create(&owner, "tip", "", res::kTrayIconId)) << "the status area refused the icon";
    EXPECT_FALSE(icon.SetIcon("x"));
}

TEST(TrayIconCreate, tipKeepsAtMost63BytesAndNeverCutsACharacter) {
    FakeArea area;
    FakeOwner owner;
    CTrayIcon icon(area);
    ASSERT_TRUE(icon.Create(&owner, "青榆资料夹－隐藏模式", "", res::kTrayIconId));
    EXPECT_EQ(area.last.tip, "青榆资料夹－隐藏模式");
    EXPECT_EQ(area.last.flags, 7u);
    // Worked case: 62 ASCII bytes plus one three-byte UTF-8 character makes 65 bytes. A cut at 63
    // would split the character, so the character goes and 62 bytes are left.
    const std::string long_ = std::string(62, 'a') + "青";
    // Create can run again on an icon that already exists, and the area gets the new tip.
    ASSERT_TRUE(icon.Create(&owner, long_, "", res::kTrayIconId));
    EXPECT_EQ(area.last.tip, std::string(62, 'a'));
}

struct FakeWindows final : ModeWindows {
    void ShowFrame() override { done.push_back("show"); }
    void HideFrame() override { done.push_back("hide"); }
    void MinimizeFrame() override { done.push_back("minimize"); }
    void SayNoStatusArea() override { done.push_back("told"); }
    std::vector<std::string> done;
};

TEST_F(TrayIconTest, modes_theIconIsShownExactlyInHiddenMode) {
    FakeWindows windows;
    // The icon is shown only while the mode is Hidden. Entering entry mode shows the frame and
    // takes the icon down again.
    ProgramModes modes(icon, area, windows);
    modes.Start(0);
    EXPECT_TRUE(icon.Hidden());
    modes.HideToTray();
    EXPECT_EQ(modes.Mode(), ProgramMode::Hidden);
    EXPECT_FALSE(icon.Hidden());
    modes.EnterEntryMode();
    EXPECT_EQ(modes.Mode(), ProgramMode::Entry);
    EXPECT_TRUE(icon.Hidden());
    EXPECT_EQ(windows.done, (std::vector<std::string>{"hide", "show"}));

    FakeWindows startHidden;
    // The icon from the first part is reused. It is shown by hand before Start(2), and Start(2)
    // then records only one hide for the frame.
    ProgramModes hidden(icon, area, startHidden);
    icon.ShowIcon();
    hidden.Start(2);
    EXPECT_EQ(hidden.Mode(), ProgramMode::Hidden);
    EXPECT_FALSE(icon.Hidden());
    EXPECT_EQ(startHidden.done, (std::vector<std::string>{"hide"}));
}

TEST_F(TrayIconTest, modes_readingMode_isLeftForEntryModeOrTheTray_withNoIconWhileReading) {
    FakeWindows windows;
    ProgramModes modes(icon, area, windows);
    // Start(1) records no frame action. Each of the four transitions after it adds one entry to
    // windows.done, which explains the three hides and the one show.
    modes.Start(1);
    modes.EnterReadingMode();
    EXPECT_EQ(modes.Mode(), ProgramMode::Reading);
    EXPECT_TRUE(icon.Hidden());
    modes.HideToTray();
    EXPECT_EQ(modes.Mode(), ProgramMode::Hidden);
    EXPECT_FALSE(icon.Hidden());
    // From the tray's menu back into reading mode, then out to entry mode.
    modes.EnterReadingMode();
    EXPECT_TRUE(icon.Hidden());
    modes.EnterEntryMode();
    EXPECT_EQ(modes.Mode(), ProgramMode::Entry);
    EXPECT_EQ(windows.done, (std::vector<std::string>{"hide", "hide", "hide", "show"}));
}

// While no status area is available, hiding minimizes and leaves the mode as Entry. The notice
// comes after the first minimize and isn't repeated by the same ProgramModes.
TEST_F(TrayIconTest, modes_withoutAStatusArea_hidingMinimizesAndSaysSoOnce) {
    FakeWindows windows;
    ProgramModes modes(icon, area, windows);
    modes.Start(0);
    area.available = false;
    modes.HideToTray();
    modes.HideToTray();
    EXPECT_EQ(modes.Mode(), ProgramMode::Entry);
    EXPECT_TRUE(icon.Hidden()) << "no icon left in a status area that is not there";
    EXPECT_EQ(windows.done, (std::vector<std::string>{"minimize", "told", "minimize"}));

    // The status area came (back): hiding hides again.
    area.available = true;
    modes.HideToTray();
    EXPECT_EQ(modes.Mode(), ProgramMode::Hidden);

    FakeWindows startHidden;
    area.available = false;
    ProgramModes hidden(icon, area, startHidden);
    // A new ProgramModes gives the notice again, so "once" counts for each object and not for the
    // whole program.
    hidden.Start(2);
    EXPECT_EQ(startHidden.done, (std::vector<std::string>{"minimize", "told"}));
}

}  // namespace
}  // namespace quillet
