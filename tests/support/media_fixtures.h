// Media files for tests, made on demand by mireval-mediagen.
//
// mediaFixture("numbered --frames 30 --bframes") runs the generator as
// "mireval-mediagen numbered <path> --frames 30 --bframes" and returns <path>:
// the file (or, for "demo" and "kit", the folder) it wrote. The first word is
// the generator's kind, the rest its options; see `mireval-mediagen` without
// arguments for the list. Results are cached under /tmp, keyed by the
// arguments and the generator's build, so each fixture is made once and
// shared by all test processes. Returns "" (with a message on stderr) when
// the generator fails. Safe to call from parallel test processes.
#pragma once

#include <string>

std::string mediaFixture(const std::string& args);
