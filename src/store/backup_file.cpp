/*
 * Reads and writes the backup file. BackupReader wraps a FieldReader over a byte source, and each
 * of its methods reports through Failure, so the first failure the reader meets is the one
 * returned. A caller reads the header first. Then, for each section, it reads the section count
 * and that many blocks: either whole with ReadBlock, or as ReadBlockHead followed by
 * ReadBlockCards or CopyBlockCards. ExportBackup writes the same layout into an AtomicFileWriter
 * that is committed only after all four sections are written.
 */
#include "backup_file.h"

#include <algorithm>
#include <system_error>

#include "atomic_file.h"
#include "category_file.h"
#include "data_folder.h"
#include "field_writer.h"

namespace quillet {

// The error is built from the field reader's own recorded failure, so callers see what actually
// went wrong rather than a generic error.
StoreError BackupReader::Failure() const { return m_fields.Error(m_file); }

StoreError BackupReader::ReadHeader() {
    std::string header;
    if (!m_fields.ReadString(header)) {
        return Failure();
    }
    // A readable string that differs from the header is BadHeader, not a read failure, so the
    // import can tell a foreign file from a damaged one.
    if (header != kBackupHeader) {
        return StoreError{StoreErrorKind::BadHeader, m_file, "导入文件文件格式非法！不能读出！"};
    }
    std::string version;
    // The version is read but never compared: a file with any version passes, and only a missing
    // version fails.
    return m_fields.ReadString(version) ? StoreError{} : Failure();
}

StoreError BackupReader::ReadSectionCount(std::int32_t& count) {
    if (!m_fields.ReadInt32(count)) {
        return Failure();
    }
    // A negative count becomes 0. For example, -5 is stored as 0, so the caller's loop over blocks
    // runs no times.
    count = std::max(count, 0);
    return {};
}

StoreError BackupReader::ReadBlock(std::string& categoryName, CardTable& cards) {
    // ReadCategoryBlock is handed the field reader directly, so an earlier failure is caught here
    // and reported as it was.
    if (m_fields.Failed()) {
        return Failure();
    }
    // The card count is only scratch for the block reader: callers take the number of cards from
    // the table's size.
    std::int32_t count = 0;
    return ReadCategoryBlock(m_fields, m_file, {categoryName, count, &cards, m_memoryBudget});
}

StoreError BackupReader::ReadBlockHead(std::string& categoryName, std::int32_t& cardCount) {
    return m_fields.Failed() ? Failure() : ReadCategoryBlockHead(m_fields, m_file, categoryName, cardCount);
}

StoreError BackupReader::ReadBlockCards(std::int32_t cardCount, CardTable& cards) {
    // The name was already read by ReadBlockHead, which must come just before this call and supply
    // `cardCount`.
    std::string unused;
    return ReadCategoryBlockCards(m_fields, m_file, {unused, cardCount, &cards, m_memoryBudget});
}

StoreError BackupReader::CopyBlockCards(std::int32_t cardCount, ByteSink& sink) {
    // No memory budget is passed because the cards are not held in a table; they go straight to
    // the sink.
    return CopyCategoryBlockCards(m_fields, m_file, cardCount, sink);
}

namespace {

// Where a backup of that name really goes: through a symbolic link to the file it names, so that the link
// stays and the file is replaced.
std::filesystem::path ResolvedTarget(const std::filesystem::path& target) {
    std::error_code error;
    // Whether the target is missing or the check itself fails, the result is false, so the path is
    // used as given.
    if (!std::filesystem::is_symlink(target, error)) {
        return target;
    }
    // weakly_canonical follows the link even when the file it names does not exist yet; on error,
    // the link's own path is written.
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(target, error);
    return error ? target : resolved;
}

std::string LeftOutReason(const StoreError& error) {
    // Only BadHeader gets its own wording; every other error keeps its own message with the same
    // suffix.
    if (error.kind == StoreErrorKind::BadHeader) {
        return "“" + error.file.string() + "”不是类别文件（文件头不对），没有备份";
    }
    return error.Message() + "，没有备份";
}

}  // namespace

ExportOutcome ExportBackup(const std::filesystem::path& dataFolder, const std::filesystem::path& target) {
    ExportOutcome outcome;
    // The refusal comes before the writer exists, so nothing is created for a target inside the
    // data folder.
    if (StoreError refused = RefuseInsideDataFolder(target, dataFolder)) {
        outcome.error = refused;
        return outcome;
    }
    const std::filesystem::path file = ResolvedTarget(target);
    AtomicFileWriter writer(file);
    if (StoreError error = writer.Open()) {
        outcome.error = error;
        return outcome;
    }
    FieldWriter fields(writer);
    fields.WriteString(kBackupHeader);
    fields.WriteString(kBackupVersion);
    // The libraries are written in index order, which is the section order BackupReader expects.
    for (int library = 0; library < kLibraryCount; ++library) {
        StoreError listError;
        const std::vector<std::filesystem::path> files = CategoryFiles(dataFolder, library, &listError);
        // A folder that cannot be listed ends the export uncommitted, and the file already at the
        // target stays as it was.
        if (listError) {
            outcome.error = listError;
            return outcome;
        }
        // The count comes first: every file's structure is checked before its section is written, then each is
        // read and copied in turn, its contents straight from the file, so that only one is open at a time.
        std::vector<std::filesystem::path> readable;
        readable.reserve(files.size());
        for (const std::filesystem::path& categoryFile : files) {
            std::string name;
            std::int32_t count = 0;
            // A file that fails the scan is named in leftOut and skipped. For example, with five
            // files of which one has a bad header, one reason is recorded and the section count
            // written is 4.
            if (StoreError error = ScanCategoryFile(categoryFile, HeaderCheck::Check, name, count)) {
                outcome.leftOut.push_back(LeftOutReason(error));
                continue;
            }
            readable.push_back(categoryFile);
        }
        // This count must equal the number of blocks that follow, which is why a later read
        // failure aborts the export rather than skipping the block.
        fields.WriteInt32(static_cast<std::int32_t>(readable.size()));
        for (const std::filesystem::path& categoryFile : readable) {
            std::string name;
            std::int32_t count = 0;
            CardTable cards;
            StoreError error =
                ReadCategoryFile(categoryFile, ReadMode::ContentsOnDemand, HeaderCheck::Check, {name, count, &cards});
            if (!error) {
                error = WriteCategoryBlock(writer, name, cards);
            }
            if (error) {
                // Readable a moment ago and now gone or changed: the backup would not be what it says.
                outcome.error = error;
                return outcome;
            }
            outcome.cards += cards.Size();
        }
        outcome.categories[static_cast<std::size_t>(library)] = static_cast<int>(readable.size());
    }
    // Nothing replaces the target until this call; its error, if any, becomes the outcome's error,
    // even though the counts are already filled.
    outcome.error = writer.Commit();
    return outcome;
}

std::filesystem::path WithBackupExtension(const std::filesystem::path& chosen) {
    // Only a name with no extension gains one: "notes" becomes "notes.quo" and "notes.txt" stays.
    // A trailing dot counts as an extension, while a lone leading dot such as ".hidden" does not.
    if (chosen.has_extension()) {
        return chosen;
    }
    std::filesystem::path named = chosen;
    named += kBackupExtension;
    return named;
}

}  // namespace quillet
