#pragma once
#include <string>
#include <vector>

namespace qvn::app {

/**
 * The program's start-up and whole main body: draws the key, registers the
 * families and the own dispatcher, builds the context on its thread, builds
 * the shell and runs the message loop. Throws on a start-up failure.
 */
int run_app(const std::vector<std::string>& argv);

} // namespace qvn::app
