// A stand-in project library for the list tests: every delete fails.
#include "abi/rankwise_abi.h"
#include "abi/rw_list.h"

extern "C" {

RW_EXPORT int I_del_prj(const char*, const char*)
{
    return -1;
}

} // extern "C"
