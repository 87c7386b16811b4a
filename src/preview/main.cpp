/*
 * Passes the command line to run_preview_main and exits with its status.
 */
#include "preview/entry.h"

int main(int argc, char** argv) { return zelvo::preview::run_preview_main(argc, argv); }
