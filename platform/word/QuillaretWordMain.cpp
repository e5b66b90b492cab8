// quillaret-word: writes (/regserver) or removes (/unregserver) the registry entries of the
// Word substitute in the platform root, as Word's own switches do for Word.
#include "platform/word/WordServer.h"

#include <cstdio>
#include <strings.h>

int main(int argc, char** argv)
{
    if (argc != 2 || (strcasecmp(argv[1], "/regserver") != 0 &&
                      strcasecmp(argv[1], "/unregserver") != 0 &&
                      strcasecmp(argv[1], "-regserver") != 0 &&
                      strcasecmp(argv[1], "-unregserver") != 0))
    {
        std::fprintf(stderr, "usage: quillaret-word /regserver | /unregserver\n");
        return 2;
    }
    const bool install = strcasecmp(argv[1] + 1, "regserver") == 0;
    const LONG result = install ? platform::word::RegisterWordServer()
                                : platform::word::UnregisterWordServer();
    if (result != 0)
    {
        std::fprintf(stderr, "quillaret-word: %s failed (error %ld)\n",
                     install ? "registration" : "unregistration", static_cast<long>(result));
        return 1;
    }
    return 0;
}
