// A second process for tests: calls one export of a library, on the
// database RANKWISE_DB names, and prints its answer.
//
//   rw-call-export prj I_del_prj <project id> <kind>
//   rw-call-export emp I_Check_Login <account> <password>
//   rw-call-export prj I_save_prj <name> <template id> <project id> <kind> <entry>...
#include "abi/list_arg.h"
#include "library.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string library = argv[1], name = argv[2];
    const std::vector<std::string> args(argv + 3, argv + argc);
    rwtest::Library lib(library);
    int answer = 0;
    if ((name == "I_del_prj" || name == "I_Check_Login") && args.size() == 2) {
        answer = lib.fn<int(const char*, const char*)>(name.c_str())(args[0].c_str(), args[1].c_str());
    } else if (name == "I_save_prj" && args.size() >= 4) {
        const rw::ListArg entries(std::vector<std::string>(args.begin() + 4, args.end()));
        answer = lib.fn<int(const char*, const char*, const char*, const char*, const RwList*)>("I_save_prj")(
            args[0].c_str(), args[1].c_str(), args[2].c_str(), args[3].c_str(), entries.get());
    } else {
        std::fprintf(stderr, "rw-call-export: no such call\n");
        return 2;
    }
    std::printf("%d\n", answer);
    return 0;
}
