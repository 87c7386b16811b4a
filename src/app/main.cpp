/*
 * Passes the process arguments to run_main and returns its exit status.
 */
#include "app/entry.h"

int main(int argc, char** argv) { return zelvo::app::run_main(argc, argv); }
