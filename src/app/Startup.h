#pragma once

// Starts the program: the command line first (the help and the version end
// it there, an unknown option is refused), then the display (X11 wherever
// it can be had, see displaychoice), the application, the three windows in
// their order, the message loop. Returns the process's exit code.
int runVelkan(int argc, char **argv);
