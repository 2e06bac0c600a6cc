// Stand-in project libraries for the list and editor tests: every delete
// fails; built with FAKE_STALE, every project stands at revision 0 with
// nothing to lose, and every save of the editor finds it changed by someone
// else meanwhile.
#include "abi/rankwise_abi.h"
#include "abi/rw_list.h"

extern "C" {

RW_EXPORT int I_del_prj(const char*, const char*)
{
    return -1;
}

#ifdef FAKE_STALE
RW_EXPORT int Get_prj_rev(const char*, const char*)
{
    return 0;
}

RW_EXPORT RwList* Get_prj_sco_lost(const char*, const char*, const RwList*)
{
    return rw::makeList({});
}

RW_EXPORT int I_save_prj_rev(const char*, const char*, const char*, const char*, const RwList*, int, const RwList*)
{
    return -3;
}
#endif

} // extern "C"
