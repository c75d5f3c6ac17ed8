/*
 * Program entry: passes the arguments to runVelkan and returns its exit status.
 */
#include "app/Startup.h"

int main(int argc, char **argv)
{
    return runVelkan(argc, argv);
}
