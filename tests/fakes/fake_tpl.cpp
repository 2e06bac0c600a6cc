// A stand-in template library for the editor tests: every name is free,
// and every save answers FAKE_SAVE_ANSWER.
#include "abi/rankwise_abi.h"
#include "abi/rw_list.h"

extern "C" {

RW_EXPORT int Check_tplname(const char*, const char*, const char*)
{
    return 1;
}

RW_EXPORT int I_add_tpl(const char*, const char*, const char*, const RwGrid*)
{
    return FAKE_SAVE_ANSWER;
}

RW_EXPORT int I_add_tpl_rev(const char*, const char*, const char*, const RwGrid*, int)
{
    return FAKE_SAVE_ANSWER;
}

} // extern "C"
