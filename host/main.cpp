// The desktop host `glimmerdeep`: runs the engine headless at a fixed step (see Host.h for how
// features plug in, and --help for the options and the input-script format).
#include "Host.h"

int main(int argc, char** argv) { return gdhost::runHost(argc, argv); }
