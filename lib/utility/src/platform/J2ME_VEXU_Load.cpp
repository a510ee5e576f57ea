// Messages printed when the library is loaded and unloaded. They run after the
// static initialisation of the units (priority-less constructors run last).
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
