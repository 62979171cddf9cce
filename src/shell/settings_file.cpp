/*
 * Reads and writes the settings file by walking one flat record through a single ordered field
 * list. WriteSettings captures the settings and the store's state into a SettingsRecord and writes
 * every field. ReadSettings captures the same record first, so any field the file lacks keeps its
 * current value. It then overwrites fields as they are read and applies the whole record back,
 * whether or not reading finished. Booleans travel as 32-bit integers, 1 or 0, and saving goes
 * through an atomic file replace.
 */
#include "shell/settings_file.h"

#include <array>

#include "store/atomic_file.h"
#include "store/field_reader.h"
#include "store/field_writer.h"

namespace quillet {
namespace {

// Every field of the file in one flat record, so that one list of the fields serves both directions.
struct SettingsRecord {
    AppSettings app;
    std::int32_t alwaysOnTop;
    std::int32_t library;
    std::string categoryPath;
    std::int32_t dataBarVisible;
    std::int32_t maximize;
    // One row per library plus one more. Each row's three strings follow the head fields in this
    // order.
    std::array<LibraryState, kLibraryCount + 1> rows;
};

SettingsRecord Capture(const AppSettings& settings, const CardStore& store) {
    return {settings,
            settings.alwaysOnTop ? 1 : 0,
            store.Library(),
            store.Remembered(store.Library()).categoryPath,
            settings.dataBarVisible ? 1 : 0,
            settings.maximizeAtStart ? 1 : 0,
            store.RememberedRows()};
}

void Apply(const SettingsRecord& record, AppSettings& settings, CardStore& store) {
    // noSavedState is not in the file, so it is carried across the wholesale copy of record.app.
    const bool noSavedState = settings.noSavedState;
    settings = record.app;
    settings.noSavedState = noSavedState;
    // Any nonzero integer counts as true: a 2 from a damaged file turns the flag on.
    settings.maximizeAtStart = record.maximize != 0;
    settings.alwaysOnTop = record.alwaysOnTop != 0;
    settings.dataBarVisible = record.dataBarVisible != 0;
    // A library index from a damaged file must not reach code that indexes by it.
    store.ChooseLibrary(record.library);
    // The open category's path is the current library's row's: only a file the library's list confirms is ever
    // opened, never a path from the file.
    store.SetRememberedRows(record.rows);
}

template <class Field>
bool VisitFields(Field&& field, SettingsRecord& r) {
    AppSettings& a = r.app;
    // The && chains stop at the first field the visitor rejects, leaving every later field as
    // captured. This order is the file's layout, and changing it misreads files already written.
    const bool head = field(a.startMode) && field(r.alwaysOnTop) && field(r.library) && field(r.categoryPath) &&
                      field(r.dataBarVisible) && field(r.maximize) && field(a.dataBarPosition);
    const bool places = head && field(a.cardViewer.left) && field(a.cardViewer.top) && field(a.cardViewer.width) &&
                        field(a.cardViewer.height) && field(a.siteCapture.left) && field(a.siteCapture.top) &&
                        field(a.siteCapture.width) && field(a.siteCapture.height) && field(a.cardCapture.left) &&
                        field(a.cardCapture.top) && field(a.cardCapture.width) && field(a.cardCapture.height) &&
                        field(a.dataBarWidth) && field(a.dataBarHeight);
    if (!places) {
        return false;
    }
    for (LibraryState& row : r.rows) {
        if (!field(row.categoryName) || !field(row.cardName) || !field(row.categoryPath)) {
            return false;
        }
    }
    return true;
}

}  // namespace

void WriteSettings(ByteSink& sink, const AppSettings& settings, const CardStore& store) {
    FieldWriter writer(sink);
    struct Writer {
        FieldWriter& writer;
        // The comma operator makes each write report success, so writing always visits the whole
        // list.
        bool operator()(std::int32_t& value) const { return writer.WriteInt32(value), true; }
        bool operator()(std::string& value) const { return writer.WriteString(value), true; }
    };
    SettingsRecord record = Capture(settings, store);
    VisitFields(Writer{writer}, record);
}

StoreError ReadSettings(ByteSource& source, const std::filesystem::path& file, AppSettings& settings,
                        CardStore& store) {
    FieldReader reader(source);
    struct Reader {
        FieldReader& reader;
        bool operator()(std::int32_t& value) const { return reader.ReadInt32(value); }
        bool operator()(std::string& value) const { return reader.ReadString(value); }
    };
    SettingsRecord record = Capture(settings, store);
    const bool whole = VisitFields(Reader{reader}, record);
    // Applied even when reading stopped early, so the fields read before the break still take
    // effect.
    Apply(record, settings, store);
    // The error names the file and carries what the reader reported at the point it failed.
    return whole ? StoreError{} : StoreError{StoreErrorKind::Damaged, file, reader.Failure()};
}

bool LoadSettingsFile(const std::filesystem::path& file, AppSettings& settings, CardStore& store) {
    FileSource source;
    // When Open returns true, nothing is read: the settings are marked as having no saved state
    // and false is returned. Otherwise the file is read, and ReadSettings' damage error is not
    // passed on.
    if (source.Open(file)) {
        settings.noSavedState = true;
        return false;
    }
    settings.noSavedState = false;
    ReadSettings(source, file, settings, store);
    return true;
}

StoreError SaveSettingsFile(const std::filesystem::path& file, const AppSettings& settings, const CardStore& store) {
    StringSink bytes;
    WriteSettings(bytes, settings, store);
    return WriteFileAtomically(file, bytes.Bytes());
}

}  // namespace quillet
