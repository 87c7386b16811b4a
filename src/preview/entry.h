#pragma once

namespace zelvo::preview {

// The whole zelvo_preview run, from the command line to the exit status.
// No rights are asked for: the run only reads.
int run_preview_main(int argc, char** argv);

}  // namespace zelvo::preview
