/*
 * Checks the settings file byte for byte. Each test builds the expected bytes by hand from Int32
 * and LengthPrefixed pieces and compares them with what WriteSettings puts into a StringSink. The
 * bytes are then fed back through ReadSettings from a MemorySource, or through LoadSettingsFile
 * and SaveSettingsFile in a temporary folder. One stream carries both AppSettings and the
 * CardStore's chosen library and remembered rows. A cut or damaged stream must be reported as an
 * error, while every field read before the damage is kept and the rest keep their start values.
 */
#include "shell/settings_file.h"

#include <gtest/gtest.h>

#include <array>

#include "support/test_folder.h"

namespace quillet {
namespace {

using test::Int32;
using test::LengthPrefixed;

// Writes into memory, so tests compare exact byte strings instead of files.
std::string Written(const AppSettings& settings, const CardStore& store) {
    StringSink sink;
    WriteSettings(sink, settings, store);
    return sink.Bytes();
}

TEST(SettingsFile, startValues_are20IntegersAnd16EmptyStrings) {
    EXPECT_TRUE(AppSettings{}.noSavedState);
    EXPECT_TRUE(AppSettings{}.dataBarVisible);
    const std::string bytes = Written(AppSettings{}, CardStore{});
    // The count reads as twenty four-byte integers and sixteen empty strings: 80 bytes of integers
    // leave 16 of the 96 checked below, one byte per empty string.
    std::string expected = Int32(0) + Int32(0) + Int32(1) + LengthPrefixed("");
    for (int value : {1, 0, 0, 254, 0, 546, 432, 200, 100, 100, 200, 200, 100, 100, 200, 190, 314}) {
        expected += Int32(value);
    }
    // These fifteen zero bytes are the five remembered rows, three empty strings each.
    expected += std::string(15, '\0');
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes.size(), 96u);
}

// Every field set to a value of its own, so that a field written or read in the wrong place shows.
void FillDistinct(AppSettings& settings, CardStore& store) {
    // The aggregate fills fields in declaration order, and each field gets a number no other field
    // uses, so the expected bytes in the next test pin where each one is written.
    settings = {2, true, 3, {11, 12, 13, 14}, {21, 22, 23, 24}, {31, 32, 33, 34}, 41, 42};
    settings.alwaysOnTop = true;
    settings.dataBarVisible = false;
    store.ChooseLibrary(3);
    std::array<LibraryState, kLibraryCount + 1> rows;
    // Five rows, the same count as the fifteen empty strings in the start-value file.
    for (int row = 0; row < 5; ++row) {
        const std::string n = std::to_string(row);
        rows[row] = {"cat" + n, "card" + n, "path" + n};
    }
    // Row 3 belongs to the chosen library 3, so this path is also written right after the first
    // three integers.
    rows[3].categoryPath = "/q/Qu_data/Quweb.002";
    store.SetRememberedRows(rows);
}

TEST(SettingsFile, everyField_isWrittenInItsPlaceAndReadBack) {
    AppSettings settings;
    CardStore store;
    FillDistinct(settings, store);
    // Mode 2 and library 3 come first, with the true field written as 1 between them. The chosen
    // library's path follows, and later the row list repeats it as row 3.
    std::string expected =
        Int32(2) + Int32(1) + Int32(3) + LengthPrefixed("/q/Qu_data/Quweb.002") + Int32(0) + Int32(1) + Int32(3);
    for (int value : {11, 12, 13, 14, 21, 22, 23, 24, 31, 32, 33, 34, 41, 42}) {
        expected += Int32(value);
    }
    for (int row = 0; row < 5; ++row) {
        const std::string n = std::to_string(row);
        expected += LengthPrefixed("cat" + n) + LengthPrefixed("card" + n) +
                    LengthPrefixed(row == 3 ? "/q/Qu_data/Quweb.002" : "path" + n);
    }
    const std::string bytes = Written(settings, store);
    ASSERT_EQ(bytes, expected);

    AppSettings readSettings;
    CardStore readStore;
    MemorySource source(bytes);
    // ReadSettings returns an error value, and false means the whole stream was read. Writing what
    // was read must give the same bytes again, which also covers the CardStore state that the
    // AppSettings comparison does not.
    ASSERT_FALSE(ReadSettings(source, "Quillet.tmp", readSettings, readStore));
    EXPECT_EQ(readSettings, settings);
    EXPECT_EQ(Written(readSettings, readStore), bytes);
}

TEST(SettingsFile, damagedFile_keepsWhatWasReadAndStartValuesForTheRest) {
    AppSettings full;
    CardStore fullStore;
    FillDistinct(full, fullStore);
    const std::string bytes = Written(full, fullStore);
    const std::string startBytes = Written(AppSettings{}, CardStore{});
    // Every cut short of the full length must come back as an error.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        AppSettings settings;
        CardStore store;
        MemorySource source(std::string_view(bytes).substr(0, length));
        EXPECT_TRUE(ReadSettings(source, "Quillet.tmp", settings, store)) << length;
        // At exactly 12 bytes the first three integers are in, so mode 2 and library 3 are kept.
        // The path and the card viewer place still hold their start values, the viewer being 254,
        // 0, 546, 432.
        if (length == 12) {
            EXPECT_EQ(settings.startMode, 2);
            EXPECT_EQ(store.Library(), 3);
            EXPECT_EQ(store.Remembered(3).categoryPath, "");
            EXPECT_EQ(settings.cardViewer, (WindowPlace{254, 0, 546, 432}));
        }
    }

    // The 12 good bytes are followed by bytes in the path's place that the read rejects. The error
    // kind is Damaged, and the library read before it stays.
    std::string absurd = bytes.substr(0, 12) + std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 7) + "x";
    AppSettings settings;
    CardStore store;
    MemorySource source(absurd);
    EXPECT_EQ(ReadSettings(source, "Quillet.tmp", settings, store).kind, StoreErrorKind::Damaged);
    EXPECT_EQ(store.Library(), 3);
    EXPECT_EQ(store.Remembered(3).categoryPath, "");

    // A library number of 77 is out of range, so the fresh store keeps its start library 1.
    std::string badLibrary = Int32(0) + Int32(0) + Int32(77) + startBytes.substr(12);
    CardStore guarded;
    MemorySource badSource(badLibrary);
    ReadSettings(badSource, "Quillet.tmp", settings, guarded);
    EXPECT_EQ(guarded.Library(), 1);
}

// A settings file whose path field claims a gigabyte starts the program with what came before it.
TEST(SettingsFile, aPathThatClaimsAGigabyte_isDamageNotACrash) {
    test::TestFolder folder;
    std::string bytes;
    for (int i = 0; i < 3; ++i) {
        bytes += test::Int32(i == 0 ? 1 : 0);
    }
    // The file is sparse, but its size of 2^30 + 4096 bytes covers the 0x3FFF0000 bytes claimed
    // after the 12-byte prefix, so the read cannot stop for lack of data. Under a 1 GiB address
    // space it must still end as damage.
    test::WriteSparse(folder / "Quillet.tmp", bytes + test::ClaimedString(0x3FFF0000), (std::uint64_t{1} << 30) + 4096);
    EXPECT_EQ(test::RunWithAddressSpace(std::uint64_t{1} << 30,
                                        [&folder] {
                                            AppSettings settings;
                                            CardStore store;
                                            // The lambda returns 0 only if the load reports a
                                            // file, keeps mode 1 from the prefix and leaves the
                                            // remembered path empty; any other result returns 1.
                                            return LoadSettingsFile(folder / "Quillet.tmp", settings, store) &&
                                                           settings.startMode == 1 &&
                                                           store.Remembered(store.Library()).categoryPath.empty()
                                                       ? 0
                                                       : 1;
                                        }),
              0);
}

TEST(SettingsFile, loadAndSave_markWhetherThereWasSavedState) {
    test::TestFolder folder;
    AppSettings settings;
    CardStore store;
    // With no file yet, the load returns false and leaves noSavedState set.
    EXPECT_FALSE(LoadSettingsFile(folder / "Quillet.tmp", settings, store));
    EXPECT_TRUE(settings.noSavedState);
    ASSERT_FALSE(SaveSettingsFile(folder / "Quillet.tmp", settings, store));
    // A save of start values gives the same 96 bytes as the start-value test.
    EXPECT_EQ(test::ReadBytes(folder / "Quillet.tmp").size(), 96u);
    // After the save, the load finds a file and clears noSavedState.
    EXPECT_TRUE(LoadSettingsFile(folder / "Quillet.tmp", settings, store));
    EXPECT_FALSE(settings.noSavedState);
}

}  // namespace
}  // namespace quillet
