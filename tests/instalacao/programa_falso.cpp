// Stands in for the display under the kiosk session's start script. Each
// start appends "inicio" to the file diario beside it and does what the next
// line of the file plano says:
//   falha     ends with status 3
//   reinicia  leaves a pending script in the private folder and starts a copy
//             of itself in a session of its own (as the display's restart
//             does) that removes the script once it holds the lock, lives
//             2 s, and ends with status 0
//   encerra   ends with status 0
//   fim       creates the file fim (the X display goes away) and ends with 0
// Like the display, each copy holds the single-instance lock file in the
// private folder (XDG_RUNTIME_DIR) while it runs, naming its process id.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void Anota(const fs::path& p_Pasta, const std::string& p_Linha)
{
    std::ofstream(p_Pasta / "diario", std::ios::app) << p_Linha << '\n';
}

std::vector<std::string> Linhas(const fs::path& p_Arquivo)
{
    std::vector<std::string> linhas;
    std::ifstream arquivo(p_Arquivo);
    for (std::string linha; std::getline(arquivo, linha);)
        linhas.push_back(linha);
    return linhas;
}

fs::path PastaPrivada()
{
    const char* execucao = std::getenv("XDG_RUNTIME_DIR");
    return execucao ? fs::path(execucao) / "tavor" : fs::path();
}

// p_Espera: wait for the lock (a copy started while its parent still ends).
void TomaTrava(bool p_Espera)
{
    const fs::path pasta = PastaPrivada();
    if (pasta.empty())
        return;
    fs::create_directories(pasta);
    const int fd = ::open((pasta / "tavor_monitor_senha.trava").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, p_Espera ? LOCK_EX : LOCK_EX | LOCK_NB) != 0)
        return;
    const std::string id = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, id.data(), id.size(), 0) < 0)
        return;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path executavel = fs::read_symlink("/proc/self/exe");
    const fs::path pasta = executavel.parent_path();
    const bool copia = argc > 1 && std::string(argv[1]) == "--copia";
    TomaTrava(copia);
    if (copia) {
        if (!PastaPrivada().empty())
            fs::remove(PastaPrivada() / "0000.sh");
        Anota(pasta, "copia inicio");
        std::this_thread::sleep_for(std::chrono::seconds(2));
        Anota(pasta, "copia fim");
        return 0;
    }
    size_t inicios = 0;
    for (const std::string& linha : Linhas(pasta / "diario"))
        inicios += linha == "inicio";
    Anota(pasta, "inicio");
    const std::vector<std::string> plano = Linhas(pasta / "plano");
    const std::string acao = inicios < plano.size() ? plano[inicios] : "fim";
    if (acao == "falha")
        return 3;
    if (acao == "reinicia") {
        if (!PastaPrivada().empty())
            std::ofstream(PastaPrivada() / "0000.sh") << "#!/bin/sh\n";
        if (fork() == 0) {
            setsid();
            execl(executavel.c_str(), executavel.c_str(), "--copia", static_cast<char*>(nullptr));
            _exit(127);
        }
        return 0;
    }
    if (acao == "fim")
        std::ofstream(pasta / "fim") << "fim\n";
    return 0;
}
