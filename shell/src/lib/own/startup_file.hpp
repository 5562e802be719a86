#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvn::own {

/** Tested in this order. */
inline constexpr std::array<std::string_view, 3> kDocumentExtensions = {".tessary", ".pallomir", ".quorvane"};

/**
 * Whether the Unicode lower-case copy of `arg` (full mapping) ends in one of
 * the document extensions. Invalid UTF-8 names no document.
 */
bool names_document(std::string_view arg);

/**
 * A command-line path made absolute against the working folder, its folders
 * canonical ("..", "." and links resolved), its name as given: so
 * "../show.tessary" is admitted and checked as the file it names.
 */
std::string startup_argument_path(const std::string& arg);

/** The process's first argument after the program, unchanged, when it names a document; else none. */
std::optional<std::string> startup_file(const std::vector<std::string>& process_args);

} // namespace qvn::own
