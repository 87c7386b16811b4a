/*
 * Passes the process arguments to run_preview_main and returns its exit status.
 */
#include "app/preview_entry.h"

int main(int argc, char** argv) { return zelvo::app::run_preview_main(argc, argv); }
