// A small shared object for the module-loading tests: one exported function and a counter
// of how often it was loaded into the process.
extern "C" __attribute__((visibility("default"))) int QuillaretTestAnswer()
{
    return 42;
}
