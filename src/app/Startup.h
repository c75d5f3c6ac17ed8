#pragma once

// Starts the program: the command line first (the help and the version end
// it there, an unknown option is refused), then the application, the three
// windows in their order, the message loop. Returns the process's exit code.
int runVelkan(int argc, char **argv);

// Under a Wayland session the program runs on XWayland, where a window can
// keep itself on top and be made translucent, unless the user chose a platform
// or no XWayland runs.
void preferX11OnWayland();
