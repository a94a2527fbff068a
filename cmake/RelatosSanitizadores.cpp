// Linked into every program of the sanitizer build (TAVOR_SANITIZADORES).
// With AddressSanitizer beside it, GCC's UndefinedBehaviorSanitizer runtime
// ignores log_path: its call that sets the report file binds to the
// AddressSanitizer runtime's function of the same name, and its own reports
// stay on standard error, which a test that starts a program often keeps to
// itself. Before main, when TAVOR_RELATOS_SANITIZADORES names a folder, this
// sets the UndefinedBehaviorSanitizer runtime's own report file there
// (ubsan.<program>.<process id>), as ASAN_OPTIONS' log_path does for
// AddressSanitizer's, so that the run finds the reports of every process.
#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

__attribute__((constructor)) void DefineArquivoDosRelatos()
{
    const char* pasta = std::getenv("TAVOR_RELATOS_SANITIZADORES");
    if (!pasta || !*pasta)
        return;
    void* runtime = dlopen("libubsan.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (!runtime)
        return;
    // Looked up in that library itself, not in the first that defines it.
    using TDefine = void (*)(const char*);
    auto define = reinterpret_cast<TDefine>(dlsym(runtime, "__sanitizer_set_report_path"));
    const std::string caminho = std::string(pasta) + "/ubsan." + program_invocation_short_name;
    if (define)
        define(caminho.c_str());
}

} // namespace
