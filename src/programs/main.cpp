// The demo's entry point. It takes no arguments and reads its assets from data/
// below the working directory.

#include "DemoParts.h"
#include "Driver.h"

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    return runDemo(makeDemoParts);
}
