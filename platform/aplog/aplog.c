/*
 * Defines the process-wide log stream pointer, which starts out null.
 */
#include "aplog.h"

FILE* libaplog_to_module_ptr = NULL;
