#pragma once

namespace zelvo::app {

// The whole run, from the rights check to the exit status.
int run_main(int argc, char** argv);

}  // namespace zelvo::app
