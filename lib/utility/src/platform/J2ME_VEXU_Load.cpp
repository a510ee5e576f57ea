// Messages printed when the library is loaded and unloaded. The constructor
// has the default priority, so it runs after the prioritised initialisers
// (the MegaSIM mount default among them).
#include <cstdio>

extern "C" __attribute__((constructor)) void kavaid_init()
{
    std::printf("kavaid_init\n");
    std::fflush(stdout);
}

extern "C" __attribute__((destructor)) void kavaid_fini()
{
    std::printf("kavaid_fini\n");
    std::fflush(stdout);
}
