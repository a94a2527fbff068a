// Stands in for the display under the kiosk session's start script. Each
// start appends "inicio" to the file diario beside it and does what the next
// line of the file plano says:
//   falha     ends with status 3
//   reinicia  starts a copy of itself in a session of its own (as the
//             display's restart does) that lives 2 s, and ends with status 0
//   encerra   ends with status 0
//   fim       creates the file fim (the X display goes away) and ends with 0
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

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

} // namespace

int main(int argc, char** argv)
{
    const fs::path executavel = fs::read_symlink("/proc/self/exe");
    const fs::path pasta = executavel.parent_path();
    if (argc > 1 && std::string(argv[1]) == "--copia") {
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
