#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "store/card_table.h"

namespace quillet {

enum class ExportFormat { Markdown, Html, Text };

// "md", "html" or "txt".
std::optional<ExportFormat> ExportFormatNamed(std::string_view name);
std::string_view ExportExtension(ExportFormat format);
// The format a file's extension names (.md, .markdown, .html, .htm, .txt, in any case), if any.
std::optional<ExportFormat> ExportFormatOfFile(const std::filesystem::path& file);

// Cards under one heading; an empty heading puts them right under the document's title.
struct ExportSection {
    std::string heading;  // UTF-8
    const CardTable& cards;
};

// A UTF-8 document another program reads: Markdown (a heading per card, its text in a fenced block when it looks
// like code, sites as links), HTML that needs no other file (a table of contents, every text escaped, only
// harmless link schemes as links) or plain text. Contents still in a category file are read on the way;
// `ContentError()` of the tables says whether that failed.
std::string ExportDocument(ExportFormat format, int library, std::string_view title,
                           std::span<const ExportSection> sections);

// A file name for a category's export: the name without slashes, control characters or a leading dot.
std::string ExportFileName(std::string_view utf8CategoryName, ExportFormat format);
// The file name, or with " (2)", " (3)", … before its extension when `taken` has it already (two categories
// whose names give one file name, "a/b" and "a／b"); the name returned is then taken.
std::string UniqueFileName(const std::string& fileName, std::set<std::string>& taken);

}  // namespace quillet
