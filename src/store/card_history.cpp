#include "card_history.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>

#include "atomic_file.h"
#include "card_table.h"
#include "conflict_copies.h"
#include "data_folder.h"

namespace quillet {
namespace {

// A file: this line, then records. A record: payload length and CRC-32 of the payload (little-endian u32
// each), then the payload: sequence (u64), time in ms (i64), source, library, kind (u8 each), a zero byte, and
// five strings (u32 length, bytes): category, card, and the replaced name, text and address.
constexpr std::string_view kMagic = "QuilletHistory1\n";
constexpr std::size_t kRecordHead = 8;
constexpr std::size_t kFixedPayload = 8 + 8 + 4;
// The fixed part and five empty strings: a length below it cannot be a record. Nor can one above the whole
// history's default size, which the clean-up would never keep: a claim that large is damage.
constexpr std::size_t kSmallestPayload = kFixedPayload + 5 * 4;
constexpr std::uint64_t kLargestPayload = 256ull << 20;
constexpr std::string_view kExtension = ".qv";
constexpr std::size_t kKeyLength = 16;
constexpr int kFollowDepth = 8;
constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;
constexpr std::string_view kExpiredStamp = "expired";

std::uint32_t Crc32(std::string_view bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            entries[n] = c;
        }
        return entries;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc = table[(crc ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

template <class Number>
void Put(std::string& out, Number value) {
    auto bits = static_cast<std::make_unsigned_t<Number>>(value);
    for (std::size_t i = 0; i < sizeof(Number); ++i) {
        out.push_back(static_cast<char>(bits & 0xFF));
        bits = static_cast<decltype(bits)>(bits >> 8);
    }
}

void PutString(std::string& out, std::string_view text) {
    Put(out, static_cast<std::uint32_t>(text.size()));
    out.append(text);
}

template <class Number>
bool Take(std::string_view& in, Number& value) {
    if (in.size() < sizeof(Number)) {
        return false;
    }
    std::make_unsigned_t<Number> bits = 0;
    for (std::size_t i = sizeof(Number); i-- > 0;) {
        bits = static_cast<decltype(bits)>((bits << 8) | static_cast<unsigned char>(in[i]));
    }
    value = static_cast<Number>(bits);
    in.remove_prefix(sizeof(Number));
    return true;
}

bool TakeString(std::string_view& in, std::string& text) {
    std::uint32_t length = 0;
    if (!Take(in, length) || length > in.size()) {
        return false;
    }
    text.assign(in.substr(0, length));
    in.remove_prefix(length);
    return true;
}

std::string Key(bool ofCategory, int library, std::string_view categoryName, std::string_view cardName) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    const auto mix = [&hash](std::string_view bytes) {
        for (const char byte : bytes) {
            hash = (hash ^ static_cast<unsigned char>(byte)) * 0x100000001b3ULL;
        }
    };
    std::string head;
    Put(head, static_cast<std::uint8_t>(ofCategory ? 1 : 0));
    Put(head, static_cast<std::uint8_t>(library));
    Put(head, static_cast<std::uint32_t>(categoryName.size()));
    mix(head);
    mix(categoryName);
    mix(cardName);
    std::string key(kKeyLength, '0');
    static constexpr char kDigits[] = "0123456789abcdef";
    for (std::size_t i = kKeyLength; i-- > 0; hash >>= 4) {
        key[i] = kDigits[hash & 0xF];
    }
    return key;
}

bool IsHistoryFileName(std::string_view name) {
    return name.size() == kKeyLength + kExtension.size() && name.ends_with(kExtension) &&
           std::all_of(name.begin(), name.begin() + kKeyLength,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A record as the file holds it: the payload's length and sum, then the payload.
std::string Framed(std::string_view payload) {
    std::string record;
    Put(record, static_cast<std::uint32_t>(payload.size()));
    Put(record, Crc32(payload));
    record += payload;
    return record;
}

std::string Encode(const CardVersion& version, std::uint64_t sequence) {
    std::string payload;
    Put(payload, sequence);
    Put(payload, version.savedAt);
    Put(payload, static_cast<std::uint8_t>(version.source));
    Put(payload, static_cast<std::uint8_t>(version.library));
    Put(payload, static_cast<std::uint8_t>(version.ofCategory ? 1 : 0));
    Put(payload, std::uint8_t{0});
    for (std::string_view text : {std::string_view(version.categoryName), std::string_view(version.cardName),
                                  std::string_view(version.card.name), std::string_view(version.card.content),
                                  std::string_view(version.card.address)}) {
        PutString(payload, text);
    }
    return Framed(payload);
}

// Reads one record's checked payload into a version; false when it does not parse.
bool ParseRecord(std::string_view payload, std::string_view key, CardVersion& version) {
    std::uint64_t sequence = 0;
    std::uint8_t source = 0, library = 0, kind = 0, zero = 0;
    if (!Take(payload, sequence) || !Take(payload, version.savedAt) || !Take(payload, source) ||
        !Take(payload, library) || !Take(payload, kind) || !Take(payload, zero) ||
        !TakeString(payload, version.categoryName) || !TakeString(payload, version.cardName) ||
        !TakeString(payload, version.card.name) || !TakeString(payload, version.card.content) ||
        !TakeString(payload, version.card.address)) {
        return false;
    }
    version.source = static_cast<VersionSource>(source);
    version.library = library;
    version.ofCategory = kind == 1;
    version.id = std::string(key) + "-" + std::to_string(sequence);
    return true;
}

// Opens a file of the history for reading: never through a link, never waiting on a pipe. -1 with errno set.
int OpenForReading(const std::filesystem::path& file) {
    return ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
}

// A small file of ours (the time of the last clean-up), read whole; anything larger is not ours.
StoreError ReadSmallFile(const std::filesystem::path& file, std::string& bytes) {
    constexpr std::size_t kLargest = 64;
    bytes.clear();
    const int fd = OpenForReading(file);
    if (fd < 0) {
        return StoreError::FromErrno(StoreErrorKind::CannotOpen, file, errno);
    }
    struct stat info {};
    StoreError error{StoreErrorKind::CannotRead, file, "不是这个程序写的文件"};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) <= kLargest) {
        bytes.resize(kLargest);
        const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), 0);
        bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        error = got < 0 ? StoreError::FromErrno(StoreErrorKind::CannotRead, file, errno) : StoreError{};
    }
    ::close(fd);
    return error;
}

// Where a record is and what its head says, read without its texts.
struct RecordHead {
    std::uint64_t offset = 0;
    std::uint64_t bytes = 0;  // head and payload
    std::uint32_t crc = 0;
    std::uint64_t sequence = 0;
    std::int64_t savedAt = 0;
};

// What walking a file's record heads found.
struct HeadWalk {
    bool history = false;  // a regular file that starts as a history file does, or has nothing yet
    std::uint64_t size = 0;
    std::uint64_t end = 0;  // where the last whole record ends: the size when nothing follows it
};

// The one reader of the file's layout: tells each record's head to `visit` in order, and stops at a length that
// cannot be a record or that reaches past the end. Reads only the heads, so a huge or sparse file costs a look.
HeadWalk WalkHeads(int fd, const std::function<void(const RecordHead&)>& visit) {
    HeadWalk walk;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return walk;
    }
    walk.size = static_cast<std::uint64_t>(info.st_size);
    std::array<char, kMagic.size()> magic{};
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(walk.size, kMagic.size()));
    if (::pread(fd, magic.data(), wanted, 0) != static_cast<ssize_t>(wanted) ||
        !kMagic.starts_with(std::string_view(magic.data(), wanted))) {
        return walk;
    }
    walk.history = true;
    if (walk.size < kMagic.size()) {
        return walk;  // a start cut short: nothing in it yet
    }
    std::uint64_t at = kMagic.size();
    while (at + kRecordHead + 16 <= walk.size) {
        std::array<char, kRecordHead + 16> bytes{};
        if (::pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)) != static_cast<ssize_t>(bytes.size())) {
            break;
        }
        std::string_view in(bytes.data(), bytes.size());
        std::uint32_t length = 0;
        RecordHead head{.offset = at};
        Take(in, length);
        Take(in, head.crc);
        Take(in, head.sequence);
        Take(in, head.savedAt);
        if (length < kSmallestPayload || length > kLargestPayload || length > walk.size - at - kRecordHead) {
            break;
        }
        head.bytes = kRecordHead + length;
        visit(head);
        at += head.bytes;
    }
    walk.end = at;
    return walk;
}

// One record's payload, read and checked against its sum; false when it cannot be read or does not check.
bool ReadCheckedPayload(int fd, const RecordHead& head, std::string& payload) {
    payload.resize(head.bytes - kRecordHead);
    return ::pread(fd, payload.data(), payload.size(), static_cast<off_t>(head.offset + kRecordHead)) ==
               static_cast<ssize_t>(payload.size()) &&
           Crc32(payload) == head.crc;
}

// What could be read of one history file.
struct ReadVersions {
    std::vector<CardVersion> versions;
    std::size_t unreadable = 0;  // records that do not check
    bool cutShort = false;       // something after the last whole record
};

// Reads a history file record by record: memory for the versions and one record, whatever the file's size. No
// file is no error.
StoreError ReadHistoryFile(const std::filesystem::path& file, std::string_view key, ReadVersions& read) {
    read = {};
    const int fd = OpenForReading(file);
    if (fd < 0) {
        if (errno == ENOENT) {
            return {};
        }
        return errno == ELOOP ? StoreError{StoreErrorKind::Damaged, file, "不是普通文件"}
                              : StoreError::FromErrno(StoreErrorKind::CannotOpen, file, errno);
    }
    // An append in progress holds the file's lock: waited for a moment, so that its half-written record is not
    // taken for damage; a holder that never lets go is not waited for long.
    for (int attempt = 0; attempt < 20 && ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK; ++attempt) {
        ::usleep(50 * 1000);
    }
    std::string payload;
    const HeadWalk walk = WalkHeads(fd, [&](const RecordHead& head) {
        CardVersion version;
        bool parsed = false;
        try {
            parsed = ReadCheckedPayload(fd, head, payload) && ParseRecord(payload, key, version);
        } catch (const std::bad_alloc&) {
            payload = std::string();  // larger than memory allows: counted as unreadable
        }
        if (parsed) {
            read.versions.push_back(std::move(version));
        } else {
            ++read.unreadable;
        }
    });
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    if (!walk.history) {
        return StoreError{StoreErrorKind::Damaged, file, regular ? "不是历史版本文件" : "不是普通文件"};
    }
    read.cutShort = walk.size >= kMagic.size() && walk.end < walk.size;
    return {};
}

StoreError DamagedError(const std::filesystem::path& file, const ReadVersions& read) {
    std::string what = "历史版本文件已损坏，读出了 " + std::to_string(read.versions.size()) + " 个版本";
    if (read.unreadable > 0) {
        what += "，另有 " + std::to_string(read.unreadable) + " 个版本读不出";
    }
    if (read.cutShort) {
        what += "；文件的末尾不完整，其后的版本可能已经丢失";
    }
    return StoreError{StoreErrorKind::Damaged, file, what};
}

CardVersion Made(int library, const std::string& categoryName, VersionSource source, std::int64_t savedAt) {
    CardVersion version;
    version.savedAt = savedAt;
    version.source = source;
    version.library = library;
    version.categoryName = categoryName;
    return version;
}

bool SameCard(const CardRecord& a, const CardRecord& b) {
    return a.name == b.name && a.content == b.content && a.address == b.address;
}

bool WriteAll(int fd, std::string_view bytes, off_t at) {
    while (!bytes.empty()) {
        const ssize_t wrote = ::pwrite(fd, bytes.data(), bytes.size(), at);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
        at += wrote;
    }
    return true;
}

// Where the next record goes, and its sequence number: after the last record that is whole, numbered above
// every number in the file (a damaged record can carry any number, and two versions with one id would hide each
// other). `damagedEnd`: something follows the last whole record, which is set aside before anything is appended.
struct AppendPoint {
    off_t at = 0;
    std::uint64_t sequence = 1;
    bool fresh = false;
    bool damagedEnd = false;
};

StoreError FindAppendPoint(int fd, const std::filesystem::path& file, AppendPoint& point) {
    std::uint64_t highest = 0;
    const HeadWalk walk =
        WalkHeads(fd, [&highest](const RecordHead& head) { highest = std::max(highest, head.sequence); });
    if (!walk.history) {
        return StoreError{StoreErrorKind::Damaged, file, "不是历史版本文件"};
    }
    if (walk.size < kMagic.size()) {
        point = AppendPoint{0, 1, true, false};
        return {};
    }
    point = AppendPoint{static_cast<off_t>(walk.end), highest + 1, false, walk.end < walk.size};
    return {};
}

// Copies bytes of a file into a writer, in the kernel where it can; memory stays flat whatever their number.
StoreError CopyRange(int fd, const std::filesystem::path& file, std::uint64_t offset, std::uint64_t bytes,
                     AtomicFileWriter& writer) {
    if (writer.CopyFromFile(fd, offset, bytes)) {
        return {};
    }
    std::string buffer(static_cast<std::size_t>(std::min<std::uint64_t>(bytes, 1 << 20)), '\0');
    for (std::uint64_t done = 0; done < bytes;) {
        const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(bytes - done, buffer.size()));
        const ssize_t got = ::pread(fd, buffer.data(), step, static_cast<off_t>(offset + done));
        if (got <= 0) {
            return StoreError::FromErrno(StoreErrorKind::CannotRead, file, got < 0 ? errno : EIO);
        }
        writer.Write(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        done += static_cast<std::uint64_t>(got);
    }
    return {};
}

// The heads of a file whose records are all whole; false for anything else (not a history file, or an end that
// the next append sets aside first), which is left as it is.
bool ReadHeads(int fd, std::vector<RecordHead>& heads) {
    const HeadWalk walk = WalkHeads(fd, [&heads](const RecordHead& head) { heads.push_back(head); });
    return walk.history && walk.size >= kMagic.size() && walk.end == walk.size;
}

// The file as it is goes aside, named so that nothing reads it again, and its whole records come back under its
// name: a damaged or cut-off end is kept for whoever looks, at the cost of the records, however large the end.
StoreError SetAsideDamagedEnd(int fd, const std::filesystem::path& file, std::uint64_t wholeRecords) {
    const std::filesystem::path aside = file.string() + "." + std::to_string(CardHistory::NowMs()) + ".damaged";
    // A second name first, so that the file's name is never missing for another writer; where the file system
    // has no such names, a rename.
    const bool linked = ::link(file.c_str(), aside.c_str()) == 0;
    if (!linked && ::rename(file.c_str(), aside.c_str()) != 0) {
        return StoreError::FromErrno(StoreErrorKind::CannotRename, file, errno);
    }
    AtomicFileWriter writer(file, linked ? AtomicFileWriter::Target::Replace : AtomicFileWriter::Target::New);
    StoreError error = writer.Open();
    if (!error) {
        error = CopyRange(fd, aside, 0, wholeRecords, writer);
    }
    return error ? error : writer.Commit();
}

// Opens a history file and takes its lock, which appends and the clean-up hold while they change it: the
// clean-up replaces a file by a rename, so a lock that was waited for may belong to a file no longer there.
int OpenLocked(const std::filesystem::path& file, int flags) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Never blocking: a pipe named like a history file would hold the save, or the program's exit.
        const int fd = ::open(file.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, NewFileMode());
        if (fd < 0) {
            return -1;
        }
        struct stat opened {
        }, named{};
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        if (::fstat(fd, &opened) == 0 && ::stat(file.c_str(), &named) == 0 && opened.st_ino == named.st_ino &&
            opened.st_dev == named.st_dev) {
            return fd;
        }
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

// Which records of a file the rules keep: every one since `everyFrom`, the newest of each day since
// `dailyFrom`, none before `cutOff`.
std::vector<bool> KeptByRules(const std::vector<RecordHead>& heads, std::int64_t everyFrom, std::int64_t dailyFrom,
                              std::int64_t cutOff) {
    std::vector<bool> keep(heads.size(), true);
    std::set<std::int64_t> days;
    for (std::size_t i = heads.size(); i-- > 0;) {
        const std::int64_t savedAt = heads[i].savedAt;
        if (savedAt < cutOff) {
            keep[i] = false;
        } else if (savedAt < everyFrom) {
            keep[i] = savedAt >= dailyFrom && days.insert(savedAt / kDayMs).second;
        }
    }
    return keep;
}

// A record as its bytes, with what uniting two files needs of it.
struct RawRecord {
    std::string payload;
    std::uint64_t sequence = 0;
    std::int64_t savedAt = 0;
};

// The records of an open history file whose sums check; `whole` tells whether that is all the file holds.
std::vector<RawRecord> ReadRawRecords(int fd, bool& whole) {
    std::vector<RawRecord> records;
    bool unreadable = false;
    const HeadWalk walk = WalkHeads(fd, [&](const RecordHead& head) {
        RawRecord record{{}, head.sequence, head.savedAt};
        if (ReadCheckedPayload(fd, head, record.payload)) {
            records.push_back(std::move(record));
        } else {
            unreadable = true;
        }
    });
    whole = walk.history && !unreadable && (walk.size < kMagic.size() || walk.end == walk.size);
    return records;
}

// Both files' records, each once (the same record in both is the part they shared), in time order; a record of
// the second whose number the first uses gets a free one, so that no two versions share an id.
std::string UnitedRecords(const std::vector<RawRecord>& kept, const std::vector<RawRecord>& copy) {
    std::set<std::string_view> present;
    std::set<std::uint64_t> numbers;
    std::uint64_t highest = 0;
    for (const RawRecord& record : kept) {
        present.insert(std::string_view(record.payload).substr(8));
        numbers.insert(record.sequence);
        highest = std::max(highest, record.sequence);
    }
    for (const RawRecord& record : copy) {
        highest = std::max(highest, record.sequence);
    }
    std::vector<RawRecord> all(kept);
    for (const RawRecord& record : copy) {
        if (!present.insert(std::string_view(record.payload).substr(8)).second) {
            continue;
        }
        RawRecord added = record;
        if (!numbers.insert(added.sequence).second) {
            added.sequence = ++highest;
            std::string number;
            Put(number, added.sequence);
            added.payload.replace(0, 8, number);
            numbers.insert(added.sequence);
        }
        all.push_back(std::move(added));
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const RawRecord& a, const RawRecord& b) { return a.savedAt < b.savedAt; });
    std::string bytes(kMagic);
    for (const RawRecord& record : all) {
        bytes += Framed(record.payload);
    }
    return bytes;
}

}  // namespace

std::string_view SourceLabel(VersionSource source) {
    switch (source) {
        case VersionSource::Edit:
            return "编辑";
        case VersionSource::Rename:
            return "改名";
        case VersionSource::Import:
            return "导入";
        case VersionSource::Organize:
            return "整理";
        case VersionSource::Merge:
            return "合并";
        case VersionSource::CommandLine:
            return "命令行";
        case VersionSource::Restore:
            return "恢复";
    }
    return "其他";
}

std::string HistoryKey(int library, std::string_view categoryName, std::string_view cardName) {
    return Key(false, library, categoryName, cardName);
}

std::string CategoryHistoryKey(int library, std::string_view categoryName) {
    return Key(true, library, categoryName, {});
}

CardHistory::CardHistory(std::filesystem::path dataFolder) : m_dataFolder(std::move(dataFolder)) {}

std::filesystem::path CardHistory::Folder() const { return m_dataFolder / kFolderName; }

std::filesystem::path CardHistory::FileOf(std::string_view key) const {
    return Folder() / (std::string(key) + std::string(kExtension));
}

std::int64_t CardHistory::NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

StoreError CardHistory::Keep(CardVersion version) const {
    std::vector<CardVersion> one;
    one.push_back(std::move(version));
    return KeepAll(std::move(one));
}

StoreError CardHistory::KeepCards(int library, const std::string& categoryName, const CardTable& cards,
                                  VersionSource source) const {
    std::vector<CardVersion> versions;
    const std::int64_t now = NowMs();
    for (std::size_t i = 0; i < cards.Size(); ++i) {
        CardVersion version = Made(library, categoryName, source, now);
        version.card = cards.At(i);
        version.cardName = version.card.name;
        versions.push_back(std::move(version));
    }
    if (const StoreError& unread = cards.ContentError()) {
        return unread;
    }
    return KeepAll(std::move(versions));
}

// The files a batch of versions goes into, open until they are synced, with where each one's next record goes.
struct CardHistory::Appending {
    struct File {
        int fd = -1;
        AppendPoint next;
    };
    std::map<std::filesystem::path, File> files;
    bool created = false;

    // One sync of the file system for many files costs what one file does.
    StoreError Sync() {
        constexpr std::size_t kSyncedOneByOne = 4;
        StoreError error;
        if (files.size() > kSyncedOneByOne && ::syncfs(files.begin()->second.fd) != 0) {
            error = StoreError::FromErrno(StoreErrorKind::CannotWrite, files.begin()->first, errno);
        }
        for (const auto& [file, open] : files) {
            if (!error && files.size() <= kSyncedOneByOne && ::fsync(open.fd) != 0) {
                error = StoreError::FromErrno(StoreErrorKind::CannotWrite, file, errno);
            }
            ::close(open.fd);
        }
        files.clear();
        return error;
    }
};

StoreError CardHistory::KeepAll(std::vector<CardVersion> versions) const {
    if (versions.empty()) {
        return {};
    }
    if (StoreError error = OwnFolder(Folder())) {
        return error;
    }
    constexpr std::size_t kOpenAtOnce = 64;
    Appending appending;
    for (CardVersion& version : versions) {
        if (version.savedAt == 0) {
            version.savedAt = NowMs();
        }
        const std::string key = version.ofCategory
                                    ? CategoryHistoryKey(version.library, version.categoryName)
                                    : HistoryKey(version.library, version.categoryName, version.cardName);
        const std::filesystem::path file = FileOf(key);
        StoreError error = AppendTo(file, version, appending);
        if (error.kind == StoreErrorKind::Damaged) {
            // Kept aside for whoever looks, never read again; the card's history starts anew.
            const std::filesystem::path aside = file.string() + "." + std::to_string(NowMs()) + ".damaged";
            error = ::rename(file.c_str(), aside.c_str()) == 0
                        ? AppendTo(file, version, appending)
                        : StoreError::FromErrno(StoreErrorKind::CannotRename, file, errno);
        }
        if (error) {
            appending.Sync();
            return error;
        }
        if (appending.files.size() == kOpenAtOnce) {
            if (StoreError synced = appending.Sync()) {
                return synced;
            }
        }
    }
    StoreError error = appending.Sync();
    if (!error && appending.created) {
        SyncFolder(Folder());
    }
    return error;
}

StoreError CardHistory::AppendTo(const std::filesystem::path& file, const CardVersion& version,
                                 Appending& appending) const {
    auto known = appending.files.find(file);
    if (known == appending.files.end()) {
        AppendPoint point;
        int fd = -1;
        // Twice at most: a damaged end is set aside and the file opened again with its whole records.
        for (int attempt = 0; attempt < 2 && (fd < 0 || point.damagedEnd); ++attempt) {
            if (fd >= 0) {
                const StoreError setAside = SetAsideDamagedEnd(fd, file, static_cast<std::uint64_t>(point.at));
                ::close(fd);
                if (setAside) {
                    return setAside;
                }
            }
            fd = OpenLocked(file, O_RDWR | O_CREAT);
            if (fd < 0) {
                // A folder or a link in the file's place is no history file: set aside by the caller.
                const bool notAFile = errno == EISDIR || errno == ELOOP || errno == ENXIO || errno == ENODEV;
                return notAFile ? StoreError{StoreErrorKind::Damaged, file, "不是普通文件"}
                                : StoreError::FromErrno(StoreErrorKind::CannotWrite, file, errno);
            }
            if (StoreError error = FindAppendPoint(fd, file, point)) {
                ::close(fd);
                return error;
            }
        }
        if (point.damagedEnd) {
            ::close(fd);
            return StoreError{StoreErrorKind::Damaged, file, "历史版本文件的末尾已损坏"};
        }
        known = appending.files.emplace(file, Appending::File{fd, point}).first;
    }
    AppendPoint& next = known->second.next;
    std::string bytes = next.fresh ? std::string(kMagic) : std::string();
    bytes += Encode(version, next.sequence);
    if (!WriteAll(known->second.fd, bytes, next.at)) {
        // A record cut short is cut away by the next append; nothing before it changed.
        return StoreError::FromErrno(StoreErrorKind::CannotWrite, file, errno);
    }
    appending.created = appending.created || next.fresh;
    next = AppendPoint{next.at + static_cast<off_t>(bytes.size()), next.sequence + 1, false, false};
    return {};
}

StoreError CardHistory::KeepReplaced(int library, const std::string& nameBefore, const CardTable& before,
                                     const std::string& nameAfter, const CardTable& after, VersionSource source) const {
    std::vector<CardVersion> replaced;
    const std::int64_t now = NowMs();
    if (nameBefore != nameAfter) {
        CardVersion own = Made(library, nameAfter, source, now);
        own.ofCategory = true;
        own.card.name = nameBefore;
        replaced.push_back(std::move(own));
    }
    // A card copied unchanged from the file the old table reads replaces nothing.
    const bool sameFile = before.Contents() != nullptr && before.Contents() == after.Contents();
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < after.Size(); ++i) {
        if (!(sameFile && after.StoredRecord(i))) {
            candidates.push_back(i);
        }
    }
    // Names looked up once each: a table written whole from memory has every card a candidate.
    constexpr std::size_t kScanned = 8;
    std::unordered_map<std::string_view, std::size_t> firstBefore, firstAfter;
    if (candidates.size() > kScanned) {
        for (std::size_t i = 0; i < before.Size(); ++i) {
            firstBefore.emplace(before.NameAt(i), i);
        }
        for (std::size_t i = 0; i < after.Size(); ++i) {
            firstAfter.emplace(after.NameAt(i), i);
        }
    }
    const auto find = [&](const CardTable& table, const auto& map, std::string_view name) {
        if (candidates.size() <= kScanned) {
            return table.FindFirst(name);
        }
        const auto found = map.find(name);
        return found == map.end() ? table.Size() : found->second;
    };
    for (const std::size_t i : candidates) {
        const std::string_view name = after.NameAt(i);
        if (find(after, firstAfter, name) != i) {
            continue;  // a second card of a name has no history of its own
        }
        std::size_t was = find(before, firstBefore, name);
        if (was == before.Size()) {
            // A new name in the place of a name that is gone: a rename.
            if (before.Size() != after.Size() || find(after, firstAfter, before.NameAt(i)) != after.Size()) {
                continue;
            }
            was = i;
        }
        const CardRecord& old = before.At(was);
        if (SameCard(old, after.At(i))) {
            continue;
        }
        CardVersion version = Made(library, nameAfter, source, now);
        version.cardName = std::string(name);
        version.card = old;
        replaced.push_back(std::move(version));
    }
    for (const CardTable* table : {&before, &after}) {
        if (const StoreError& unread = table->ContentError()) {
            return unread;
        }
    }
    return KeepAll(std::move(replaced));
}

void CardHistory::Collect(int library, std::string_view categoryName, std::string_view cardName, std::int64_t upTo,
                          int depth, std::vector<CardVersion>& versions, StoreError* error) const {
    if (depth > kFollowDepth) {
        return;
    }
    const auto read = [&](const std::string& key) {
        const std::filesystem::path file = FileOf(key);
        ReadVersions read;
        StoreError failed = ReadHistoryFile(file, key, read);
        if (!failed && (read.unreadable > 0 || read.cutShort)) {
            failed = DamagedError(file, read);
        }
        if (failed && error != nullptr && !*error) {
            *error = failed;
        }
        return std::move(read.versions);
    };
    std::vector<CardVersion> own = read(HistoryKey(library, categoryName, cardName));
    // Newest first already, so that versions of the same moment stay in the order they were kept.
    for (auto newest = own.rbegin(); newest != own.rend(); ++newest) {
        CardVersion& version = *newest;
        if (version.savedAt > upTo || version.ofCategory || version.cardName != cardName ||
            version.categoryName != categoryName || version.library != library) {
            continue;  // another key of the same hash, or later than the name we follow
        }
        if (version.card.name != cardName) {
            Collect(library, categoryName, version.card.name, version.savedAt, depth + 1, versions, error);
        }
        versions.push_back(std::move(version));
    }
    for (const CardVersion& renamed : read(CategoryHistoryKey(library, categoryName))) {
        if (renamed.savedAt <= upTo && renamed.ofCategory && renamed.categoryName == categoryName &&
            renamed.library == library && renamed.card.name != categoryName) {
            Collect(library, renamed.card.name, cardName, renamed.savedAt, depth + 1, versions, error);
        }
    }
}

std::vector<CardVersion> CardHistory::Versions(int library, std::string_view categoryName, std::string_view cardName,
                                               const CardRecord* current, StoreError* error) const {
    std::vector<CardVersion> found;
    Collect(library, categoryName, cardName, INT64_MAX, 0, found, error);
    std::stable_sort(found.begin(), found.end(),
                     [](const CardVersion& a, const CardVersion& b) { return a.savedAt > b.savedAt; });
    // Reached by two ways of following names: once.
    std::set<std::string> seen;
    std::vector<CardVersion> versions;
    for (CardVersion& version : found) {
        if (!seen.insert(version.id).second) {
            continue;
        }
        // The same text twice in a row: the first was kept by a write that never happened.
        if (!versions.empty() && SameCard(versions.back().card, version.card)) {
            continue;
        }
        versions.push_back(std::move(version));
    }
    if (current != nullptr && !versions.empty() && SameCard(versions.front().card, *current)) {
        versions.erase(versions.begin());
    }
    return versions;
}

std::optional<CardVersion> CardHistory::Find(std::string_view id, StoreError* error) const {
    const std::size_t dash = id.find('-');
    if (dash != kKeyLength || !IsHistoryFileName(std::string(id.substr(0, dash)) + std::string(kExtension))) {
        return std::nullopt;
    }
    const std::string key(id.substr(0, dash));
    ReadVersions read;
    if (StoreError failed = ReadHistoryFile(FileOf(key), key, read)) {
        if (error != nullptr) {
            *error = failed;
        }
        return std::nullopt;
    }
    for (CardVersion& version : read.versions) {
        if (version.id == id) {
            return std::move(version);
        }
    }
    return std::nullopt;
}

bool CardHistory::WasRenamed(int library, std::string_view from, std::string_view to) const {
    const std::string key = CategoryHistoryKey(library, to);
    ReadVersions read;
    static_cast<void>(ReadHistoryFile(FileOf(key), key, read));
    return std::any_of(read.versions.begin(), read.versions.end(), [&](const CardVersion& version) {
        return version.ofCategory && version.library == library && version.categoryName == to &&
               version.card.name == from;
    });
}

HistoryUsage CardHistory::Usage() const {
    HistoryUsage usage;
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), failed)) {
        std::error_code ignored;
        if (IsHistoryFileName(entry.path().filename().string()) && entry.is_regular_file(ignored)) {
            usage.bytes += entry.file_size(ignored);
            ++usage.files;
        }
    }
    return usage;
}

std::vector<std::filesystem::path> CardHistory::SyncCopies() const {
    std::vector<std::filesystem::path> copies;
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), failed)) {
        std::error_code ignored;
        const std::optional<std::string> original = ConflictCopyOriginal(entry.path().filename().string());
        if (original && IsHistoryFileName(*original) && entry.is_regular_file(ignored) && !entry.is_symlink(ignored)) {
            copies.push_back(entry.path());
        }
    }
    std::sort(copies.begin(), copies.end());
    return copies;
}

StoreError CardHistory::UniteSyncCopies(std::size_t* united) const {
    std::size_t count = 0;
    StoreError first;
    const auto failed = [&first](StoreError error) {
        if (!first) {
            first = std::move(error);
        }
    };
    for (const std::filesystem::path& copy : SyncCopies()) {
        const std::filesystem::path file = Folder() / *ConflictCopyOriginal(copy.filename().string());
        if (::renameat2(AT_FDCWD, copy.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) == 0) {
            ++count;  // the card's only history now
            continue;
        }
        const int copyFd = OpenForReading(copy);
        const int fd = OpenLocked(file, O_RDONLY);
        if (copyFd < 0 || fd < 0) {
            failed(StoreError::FromErrno(StoreErrorKind::CannotOpen, copyFd < 0 ? copy : file, errno));
        } else {
            bool copyWhole = false;
            bool fileWhole = false;
            const std::vector<RawRecord> copyRecords = ReadRawRecords(copyFd, copyWhole);
            const std::vector<RawRecord> records = ReadRawRecords(fd, fileWhole);
            // A damaged file is kept aside under a second name before its whole records are written again.
            const std::string aside = "." + std::to_string(NowMs()) + ".damaged";
            StoreError error;
            if (!fileWhole && ::link(file.c_str(), (file.string() + aside).c_str()) != 0) {
                error = StoreError::FromErrno(StoreErrorKind::CannotWrite, file, errno);
            }
            if (!error) {
                error = WriteFileAtomically(file, UnitedRecords(records, copyRecords));
            }
            if (!error) {
                const bool gone = copyWhole ? ::unlink(copy.c_str()) == 0
                                            : ::rename(copy.c_str(), (file.string() + aside + "-copy").c_str()) == 0;
                error = gone ? StoreError{} : StoreError::FromErrno(StoreErrorKind::CannotDelete, copy, errno);
                count += gone ? 1 : 0;
            }
            if (error) {
                failed(error);
            }
        }
        for (const int open : {copyFd, fd}) {
            if (open >= 0) {
                ::close(open);
            }
        }
    }
    if (count > 0) {
        SyncFolder(Folder());
    }
    if (united) {
        *united = count;
    }
    return first;
}

StoreError CardHistory::Expire(std::chrono::system_clock::time_point now, const HistoryLimits& limits) const {
    const auto ms = [](auto duration) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
    };
    const std::int64_t nowMs = ms(now.time_since_epoch());
    const std::int64_t everyFrom = nowMs - ms(limits.keepEvery);
    const std::int64_t dailyFrom = nowMs - ms(limits.keepDaily);
    // Versions only age by the day: a look a day is enough unless the history grew too large.
    const std::filesystem::path stamp = Folder() / kExpiredStamp;
    std::string lastLook;
    std::int64_t lookedAt = 0;
    if (!ReadSmallFile(stamp, lastLook)) {
        std::from_chars(lastLook.data(), lastLook.data() + lastLook.size(), lookedAt);
    }
    const bool lookedToday = lookedAt != 0 && lookedAt <= nowMs && nowMs - lookedAt < kDayMs;
    if (lookedToday && Usage().bytes <= limits.largestSize) {
        return {};
    }
    // First what the rules keep of each file, read without a lock: appends meanwhile only add newer versions.
    struct Kept {
        std::int64_t savedAt;
        std::uint64_t bytes;
    };
    std::vector<Kept> kept;
    std::vector<std::filesystem::path> changing;
    std::uint64_t keptBytes = 0;
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), failed)) {
        std::error_code ignored;
        if (!IsHistoryFileName(entry.path().filename().string()) || !entry.is_regular_file(ignored)) {
            continue;
        }
        const int fd = OpenForReading(entry.path());
        std::vector<RecordHead> heads;
        const bool read = fd >= 0 && ReadHeads(fd, heads);
        if (fd >= 0) {
            ::close(fd);
        }
        if (!read) {
            continue;  // left as it is for the next append to set aside
        }
        const std::vector<bool> keep = KeptByRules(heads, everyFrom, dailyFrom, INT64_MIN);
        keptBytes += kMagic.size();
        for (std::size_t i = 0; i < heads.size(); ++i) {
            if (keep[i]) {
                kept.push_back({heads[i].savedAt, heads[i].bytes});
                keptBytes += heads[i].bytes;
            }
        }
        if (std::count(keep.begin(), keep.end(), false) > 0) {
            changing.push_back(entry.path());
        }
    }
    if (failed) {
        return failed == std::errc::no_such_file_or_directory
                   ? StoreError{}
                   : StoreError::FromErrno(StoreErrorKind::CannotRead, Folder(), failed.value());
    }
    // Too large: the oldest go, down to nine tenths of the limit so that this is not done again at every start.
    std::int64_t cutOff = INT64_MIN;
    if (keptBytes > limits.largestSize) {
        const std::uint64_t target = limits.largestSize / 10 * 9;
        std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.savedAt < b.savedAt; });
        for (const Kept& record : kept) {
            if (keptBytes <= target) {
                break;
            }
            keptBytes -= record.bytes;
            cutOff = record.savedAt + 1;
        }
        changing.clear();
        for (const auto& entry : std::filesystem::directory_iterator(Folder(), failed)) {
            if (IsHistoryFileName(entry.path().filename().string())) {
                changing.push_back(entry.path());
            }
        }
    }
    // Then each file that loses versions, under its lock, by the same rules applied to what it holds now.
    StoreError first;
    for (const std::filesystem::path& path : changing) {
        const int fd = OpenLocked(path, O_RDONLY);
        if (fd < 0) {
            continue;  // gone meanwhile
        }
        std::vector<RecordHead> heads;
        StoreError error;
        if (ReadHeads(fd, heads)) {
            const std::vector<bool> keep = KeptByRules(heads, everyFrom, dailyFrom, cutOff);
            const auto kept = std::count(keep.begin(), keep.end(), true);
            if (kept == static_cast<std::ptrdiff_t>(heads.size())) {
                // nothing goes
            } else if (kept == 0) {
                if (::unlink(path.c_str()) != 0) {
                    error = StoreError::FromErrno(StoreErrorKind::CannotDelete, path, errno);
                }
            } else {
                // Record by record from file to file: memory stays flat however large the file.
                AtomicFileWriter thinned(path);
                error = thinned.Open();
                if (!error) {
                    thinned.Write(kMagic);
                }
                for (std::size_t i = 0; i < keep.size() && !error; ++i) {
                    if (keep[i]) {
                        error = CopyRange(fd, path, heads[i].offset, heads[i].bytes, thinned);
                    }
                }
                if (!error) {
                    error = thinned.Commit(AtomicFileWriter::FolderSync::Later);
                }
            }
        }
        ::close(fd);
        if (error && !first) {
            first = error;
        }
    }
    SyncFolder(Folder());
    if (!first) {
        // The time of the last look.
        WriteFileAtomically(stamp, std::to_string(nowMs));
    }
    return first;
}

}  // namespace quillet
