#ifndef APLOG_H
#define APLOG_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The process's platform log stream; null when no stream is set. The system's
 * log printer writes here, or to standard output while it is null. */
extern FILE* libaplog_to_module_ptr;

#ifdef __cplusplus
}
#endif

#endif
