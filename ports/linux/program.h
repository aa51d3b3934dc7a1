// The part of kelvo that its main loads at run time (program.cpp): all of
// the program but the catching of the signals that end it.
#pragma once

// The module's file, found beside kelvo in a build tree, or where it is
// installed: in KELVO_PROGRAM_MODULE_FOLDER, relative to kelvo's folder (set
// by the build).
#define KELVO_PROGRAM_MODULE_NAME "kelvo-program.so"

// Runs kelvo with its command line; gives its exit status.
extern "C" int kelvoProgramMain(int argc, char** argv);
