#include "store/instance_lock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "support/test_folder.h"

namespace quillet {
namespace {

// Without a runtime folder the lock lives in the shared temporary folder, where another user may have made
// our folder first, or planted a link in its place.
class FallbackFolderTest : public ::testing::Test {
protected:
    FallbackFolderTest() {
        ::unsetenv("XDG_RUNTIME_DIR");
        ::setenv("TMPDIR", shared.Path().c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (cache / "cache").c_str(), 1);
    }
    ~FallbackFolderTest() override {
        ::unsetenv("TMPDIR");
        ::unsetenv("XDG_CACHE_HOME");
    }

    std::filesystem::path Ours() const { return shared / ("quillet-" + std::to_string(::getuid())); }

    test::TestFolder elsewhere;
    test::TestFolder shared;
    test::TestFolder cache;
};

TEST_F(FallbackFolderTest, ownPrivateFolder_isMadeAndUsed) {
    InstanceLock lock;
    ASSERT_TRUE(lock.TryAcquire());
    EXPECT_TRUE(lock.Held());
    struct stat info {};
    ASSERT_EQ(::lstat(Ours().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    InstanceLock second;
    EXPECT_FALSE(second.TryAcquire());
}

// A planted folder or link, or a runtime folder others can write, is never used: the lock (and the socket beside
// it) goes into a folder of ours alone, so a second program still finds the first.
TEST_F(FallbackFolderTest, foldersOthersCanWrite_areNeverUsed) {
    const std::filesystem::path open = elsewhere / "open";
    ASSERT_EQ(::mkdir(open.c_str(), 0777), 0);
    ::chmod(open.c_str(), 0777);
    const auto plantLink = [&] { std::filesystem::create_symlink(elsewhere.Path(), Ours()); };
    const auto plantOpenFolder = [&] {
        ASSERT_EQ(::mkdir(Ours().c_str(), 0777), 0);
        ::chmod(Ours().c_str(), 0777);
    };
    const auto setOpenRuntime = [&] { ::setenv("XDG_RUNTIME_DIR", open.c_str(), 1); };
    const auto plantAndOpenRuntime = [&] {
        plantOpenFolder();
        setOpenRuntime();
    };
    const struct {
        const char* name;
        std::function<void()> plant;
        std::filesystem::path used;
    } cases[] = {
        {"link", plantLink, cache / "cache" / "quillet"},
        {"open folder", plantOpenFolder, cache / "cache" / "quillet"},
        {"open runtime folder", setOpenRuntime, Ours()},
        {"both", plantAndOpenRuntime, cache / "cache" / "quillet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.plant();
        {
            InstanceLock lock;
            ASSERT_TRUE(lock.TryAcquire());
            EXPECT_TRUE(lock.Held());
            EXPECT_EQ(InstanceLock::LockFilePath().parent_path(), c.used);
            InstanceLock second;
            EXPECT_FALSE(second.TryAcquire()) << "one program at a time";
        }
        EXPECT_TRUE(test::FileNames(open).empty()) << "nothing made where others can write";
        EXPECT_EQ(test::FileNames(elsewhere.Path()), std::vector<std::string>{"open"}) << "nothing through the link";
        ::unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(Ours());
        std::filesystem::remove_all(cache / "cache");
    }
}

}  // namespace
}  // namespace quillet
