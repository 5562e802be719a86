#pragma once
// The file operations behind the file-access family, on paths that the
// scopes admitted, one header for each job. Each throws FileFailure with the
// text the page receives.

#include "services/file_failure.hpp"     // FileFailure, Admit
#include "services/file_moves.hpp"       // tests, folders, copies, links, renames, removals, set-asides
#include "services/file_pieces.hpp"      // a file put together from the page's bytes and another file's ranges
#include "services/file_reads.hpp"       // whole files, descriptors, text, stretches
#include "services/file_replacement.hpp" // the one writer that replaces a file whole or not at all
